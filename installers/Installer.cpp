#include "installers/Installer.h"

#include <algorithm>
#include <cstdio>

#include "base/HexText.h"

namespace installers {

namespace {

constexpr uint32_t kUnicodeOption = 0x1;
constexpr uint32_t kNoCompressOption = 0x8;
constexpr uint32_t kEpoc16Version = 0x10;

// Record kinds of the file list.
constexpr uint32_t kSimpleRecord = 0;
constexpr uint32_t kMultiLanguageRecord = 1;
constexpr uint32_t kOptionsRecord = 2;
constexpr uint32_t kIfRecord = 3;
constexpr uint32_t kElseIfRecord = 4;
constexpr uint32_t kElseRecord = 5;
constexpr uint32_t kEndIfRecord = 6;

bool EndsWithAif(const Text& destination)
{
    const std::string& b = destination.bytes;
    if (destination.utf16) {
        if (b.size() < 8)
            return false;
        const std::string tail = b.substr(b.size() - 8);
        return tail[0] == '.' && tail[1] == 0 && (tail[2] | 0x20) == 'a' && tail[3] == 0 && (tail[4] | 0x20) == 'i' &&
               tail[5] == 0 && (tail[6] | 0x20) == 'f' && tail[7] == 0;
    }
    return b.size() >= 4 && b[b.size() - 4] == '.' && (b[b.size() - 3] | 0x20) == 'a' &&
           (b[b.size() - 2] | 0x20) == 'i' && (b[b.size() - 1] | 0x20) == 'f';
}

class InstallerReader {
public:
    InstallerReader(const Reader& file, int depth, int& embeddedLeft)
        : file_(file), depth_(depth), embeddedLeft_(embeddedLeft)
    {
    }

    Installer Read()
    {
        ReadHeader();
        ReadLanguages();
        ReadNames();
        ReadRequisites();
        ReadFiles();
        CheckChecksum();
        return std::move(installer_);
    }

private:
    void ReadHeader()
    {
        Installer& in = installer_;
        in.uid = file_.U32(0, "installer header");
        const uint32_t uid2 = file_.U32(4, "installer header");
        const uint32_t uid3 = file_.U32(8, "installer header");
        if (uid3 != kInstallerUid || (uid2 != kRelease5Uid && uid2 != kRelease6Uid))
            throw ReadError("not an EPOC installer");
        in.release6 = uid2 == kRelease6Uid;
        file_.Need(0, in.release6 ? 100 : 68, "installer header");
        KeepEnd(in.release6 ? 100 : 68);
        in.uidChecksum = file_.U32(12, "installer header");
        if (in.uidChecksum != UidChecksum(in.uid, uid2, uid3))
            in.problems.push_back("UID checksum " + base::UidText(in.uidChecksum) + " does not match the UIDs");
        in.checksum = file_.U16(16, "installer header");
        languageCount_ = file_.U16(18, "installer header");
        recordCount_ = file_.U16(20, "installer header");
        requisiteCount_ = file_.U16(22, "installer header");
        CheckCount(languageCount_, kMaxLanguages, "languages");
        CheckCount(recordCount_, kMaxFileRecords, "files");
        CheckCount(requisiteCount_, kMaxRequisites, "requisites");
        if (languageCount_ == 0)
            throw ReadError("lists no language");
        in.installerVersion = file_.U32(32, "installer header");
        in.target = in.installerVersion == kEpoc16Version ? Target::Epoc16 : Target::Epoc32;
        const uint16_t options = file_.U16(36, "installer header");
        in.unicode = in.release6 && (options & kUnicodeOption) != 0;
        in.compressed = in.release6 && (options & kNoCompressOption) == 0;
        in.type = file_.U16(38, "installer header");
        in.versionMajor = file_.U16(40, "installer header");
        in.versionMinor = file_.U16(42, "installer header");
        in.variant = file_.U32(44, "installer header");
        languagesAt_ = file_.U32(48, "installer header");
        filesAt_ = file_.U32(52, "installer header");
        requisitesAt_ = file_.U32(56, "installer header");
        namesAt_ = file_.U32(64, "installer header");
        if (in.release6)
            signatureAt_ = file_.U32(68, "installer header");
    }

    void ReadLanguages()
    {
        file_.Need(languagesAt_, uint64_t{languageCount_} * 2, "language list");
        for (uint32_t i = 0; i < languageCount_; ++i)
            installer_.languages.push_back(file_.U16(languagesAt_ + uint64_t{i} * 2, "language list"));
        KeepEnd(languagesAt_ + uint64_t{languageCount_} * 2);
    }

    // Everything read here but the files' data is the installer's own record.
    void KeepEnd(uint64_t end) { installer_.recordEnd = std::max(installer_.recordEnd, end); }

    Text ReadText(uint32_t length, uint32_t at, const char* what)
    {
        Text text;
        text.utf16 = installer_.unicode;
        text.bytes = file_.String(at, length, what);
        KeepEnd(uint64_t{at} + length);
        return text;
    }

    void ReadNames()
    {
        file_.Need(namesAt_, uint64_t{languageCount_} * 8, "component name");
        KeepEnd(namesAt_ + uint64_t{languageCount_} * 8);
        for (uint32_t i = 0; i < languageCount_; ++i) {
            const uint32_t length = file_.U32(namesAt_ + uint64_t{i} * 4, "component name");
            const uint32_t at = file_.U32(namesAt_ + (uint64_t{languageCount_} + i) * 4, "component name");
            installer_.names.push_back(ReadText(length, at, "component name"));
        }
    }

    // Each a UID, a version, a variant and a name a language (lengths, then places).
    void ReadRequisites()
    {
        if (requisiteCount_ == 0)
            return;  // its place may be anything then
        const uint64_t size = 12 + uint64_t{languageCount_} * 8;
        file_.Need(requisitesAt_, uint64_t{requisiteCount_} * size, "requisite list");
        for (uint32_t i = 0; i < requisiteCount_; ++i) {
            const uint64_t at = requisitesAt_ + uint64_t{i} * size;
            Requisite requisite;
            requisite.uid = file_.U32(at, "requisite list");
            requisite.versionMajor = file_.U16(at + 4, "requisite list");
            requisite.versionMinor = file_.U16(at + 6, "requisite list");
            requisite.variant = file_.U32(at + 8, "requisite list");
            for (uint32_t l = 0; l < languageCount_; ++l) {
                const uint32_t length = file_.U32(at + 12 + uint64_t{l} * 4, "requisite list");
                const uint32_t place = file_.U32(at + 12 + (uint64_t{languageCount_} + l) * 4, "requisite list");
                requisite.names.push_back(ReadText(length, place, "requisite name"));
            }
            installer_.requisites.push_back(std::move(requisite));
        }
        KeepEnd(requisitesAt_ + uint64_t{requisiteCount_} * size);
    }

    void ReadFiles()
    {
        uint64_t at = filesAt_;
        int depth = 0;  // of the condition blocks around the next record
        for (uint32_t i = 0; i < recordCount_; ++i) {
            const uint32_t record = file_.U32(at, "file list");
            switch (record) {
            case kSimpleRecord:
            case kMultiLanguageRecord: at = ReadFileRecord(at + 4, record == kMultiLanguageRecord, depth > 0); break;
            case kOptionsRecord: at = SkipOptions(at); break;
            case kIfRecord:
                ++depth;
                ++installer_.conditions;
                at += 8 + uint64_t{file_.U32(at + 4, "condition")};
                break;
            case kElseIfRecord: at += 8 + uint64_t{file_.U32(at + 4, "condition")}; break;
            case kEndIfRecord:
                depth = std::max(depth - 1, 0);
                at += 4;
                break;
            case kElseRecord: at += 4; break;
            default: throw ReadError("file list holds a record of unknown kind " + std::to_string(record));
            }
        }
        KeepEnd(std::min<uint64_t>(at, file_.Size()));
    }

    // Returns where the next record starts.
    uint64_t SkipOptions(uint64_t at)
    {
        const uint32_t options = file_.U32(at + 4, "options record");
        CheckCount(options, kMaxFileRecords, "options");
        // Each option's text a language (lengths, then places), and the 128
        // bits of the options chosen.
        const uint64_t texts = uint64_t{options} * languageCount_;
        const uint64_t end = at + 8 + texts * 8 + 16;
        file_.Need(0, end, "options record");
        for (uint64_t t = 0; t < texts; ++t) {
            const uint32_t length = file_.U32(at + 8 + t * 4, "options record");
            const uint32_t place = file_.U32(at + 8 + (texts + t) * 4, "options record");
            if (file_.Has(place, length))
                KeepEnd(uint64_t{place} + length);
        }
        return end;
    }

    // Reads one file's record from `at` (past its kind); returns where the
    // next record starts.
    uint64_t ReadFileRecord(uint64_t at, bool perLanguage, bool conditional)
    {
        const uint32_t variants = perLanguage ? languageCount_ : 1;
        const uint64_t fixed = 24 + uint64_t{variants} * 8 + (installer_.release6 ? uint64_t{variants} * 4 + 8 : 0);
        file_.Need(at, fixed, "file record");
        FileRecord record;
        record.perLanguage = perLanguage;
        record.conditional = conditional;
        record.kind = file_.U32(at, "file record");
        record.details = file_.U32(at + 4, "file record");
        record.source = ReadText(file_.U32(at + 8, "file record"), file_.U32(at + 12, "file record"), "source name");
        record.destinationAt = file_.U32(at + 20, "file record");
        record.destination = ReadText(file_.U32(at + 16, "file record"), record.destinationAt, "destination");
        const uint64_t lengths = at + 24;
        const uint64_t offsets = lengths + uint64_t{variants} * 4;
        const uint64_t originals = offsets + uint64_t{variants} * 4;
        for (uint32_t v = 0; v < variants; ++v) {
            FileData data;
            data.length = file_.U32(lengths + uint64_t{v} * 4, "file record");
            data.offset = file_.U32(offsets + uint64_t{v} * 4, "file record");
            data.originalLength =
                installer_.release6 ? file_.U32(originals + uint64_t{v} * 4, "file record") : data.length;
            record.data.push_back(data);
        }
        const size_t index = installer_.files.size();
        // A file the program makes for itself has no data in the installer.
        if (!record.Is(FileKind::Null)) {
            for (const FileData& data : record.data) {
                if (!file_.Has(data.offset, data.length)) {
                    installer_.problems.push_back("file " + std::to_string(index + 1) +
                                                  "'s data runs past the end of the installer");
                    break;
                }
            }
        }
        if (record.Is(FileKind::Installer))
            ReadEmbedded(record, index);
        if (record.Is(FileKind::File) && !installer_.aif && EndsWithAif(record.destination))
            installer_.aif = index;
        installer_.files.push_back(std::move(record));
        return at + fixed;
    }

    void ReadEmbedded(FileRecord& record, size_t index)
    {
        const std::string which = "embedded installer " + std::to_string(index + 1);
        if (installer_.compressed)
            return;  // deflated: its facts are not read here
        for (const FileData& data : record.data) {
            if (!file_.Has(data.offset, data.length))
                continue;  // already a problem of its own
            if (data.offset == 0 && data.length == file_.Size()) {
                installer_.problems.push_back(which + " is the installer itself");
                continue;
            }
            if (depth_ >= kMaxNesting) {
                installer_.problems.push_back(which + " is nested too deep");
                continue;
            }
            if (embeddedLeft_ <= 0) {
                installer_.problems.push_back(which + " is one too many");
                continue;
            }
            --embeddedLeft_;
            try {
                InstallerReader nested(file_.Slice(data.offset, data.length, "embedded installer"), depth_ + 1,
                                       embeddedLeft_);
                record.embedded.push_back(nested.Read());
            } catch (const ReadError& e) {
                installer_.problems.push_back(which + ": " + e.what());
            }
        }
    }

    void CheckChecksum()
    {
        // The checksum covers the whole file but itself, and in release 6
        // not the signature block that ends the file.
        uint64_t end = file_.Size();
        if (installer_.release6 && signatureAt_ != 0 && signatureAt_ < end)
            end = signatureAt_;
        uint16_t crc = Crc16(file_.Data(), 16);
        if (end > 18)
            crc = Crc16(file_.Data() + 18, static_cast<size_t>(end - 18), crc);
        if (crc != installer_.checksum)
            installer_.problems.push_back("checksum " + base::HexText(installer_.checksum, 4) +
                                          " does not match the contents (" + base::HexText(crc, 4) + ")");
    }

    const Reader file_;
    const int depth_;
    int& embeddedLeft_;
    Installer installer_;
    uint32_t languageCount_ = 0;
    uint32_t recordCount_ = 0;
    uint32_t requisiteCount_ = 0;
    uint32_t languagesAt_ = 0;
    uint32_t filesAt_ = 0;
    uint32_t requisitesAt_ = 0;
    uint32_t namesAt_ = 0;
    uint32_t signatureAt_ = 0;
};

}  // namespace

Installer ReadInstaller(const Reader& file)
{
    int embeddedLeft = kMaxEmbeddedInstallers;
    InstallerReader reader(file, 0, embeddedLeft);
    return reader.Read();
}

std::vector<std::string> AllProblems(const Installer& installer)
{
    std::vector<std::string> problems = installer.problems;
    for (size_t i = 0; i < installer.files.size(); ++i) {
        for (const Installer& embedded : installer.files[i].embedded)
            for (const std::string& problem : AllProblems(embedded))
                problems.push_back("embedded installer " + std::to_string(i + 1) + ": " + problem);
    }
    return problems;
}

std::string VersionText(const Installer& installer)
{
    return VersionText(installer.versionMajor, installer.versionMinor);
}

std::string VersionText(uint16_t major, uint16_t minor)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", unsigned{major}, unsigned{minor});
    return text;
}

Aif ReadInstallerAif(const Reader& file, const Installer& installer)
{
    if (!installer.aif)
        throw ReadError("installs no application information file");
    if (installer.compressed)
        throw ReadError("application information file is compressed");
    const FileData& data = installer.files[*installer.aif].data.front();
    return ReadAif(file.Slice(data.offset, data.length, "application information file"));
}

}  // namespace installers
