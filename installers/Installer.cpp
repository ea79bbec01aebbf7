#include "installers/Installer.h"

#include <algorithm>
#include <cstdio>

#include "base/HexText.h"
#include "installers/Checksums.h"

namespace installers {

namespace {

constexpr uint32_t kNoCompressOption = 0x8;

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

using base::ByteCursor;
using base::ByteReader;

class InstallerReader {
public:
    InstallerReader(const ByteReader& file, int depth, int& embeddedLeft)
        : file_(file), fileSize_(file.Size()), depth_(depth), embeddedLeft_(embeddedLeft)
    {
    }
    // Only the first bytes of a file of `fileSize` bytes.
    InstallerReader(const ByteReader& head, uint64_t fileSize, int& embeddedLeft)
        : file_(head), fileSize_(fileSize), depth_(kMaxNesting), embeddedLeft_(embeddedLeft), whole_(false)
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

    Installer ReadHead(InstallerHead part)
    {
        ReadHeader();
        ReadLanguages();
        ReadNames();
        if (part == InstallerHead::Records) {
            ReadRequisites();
            ReadFiles();
        }
        return std::move(installer_);
    }

private:
    void ReadHeader()
    {
        Installer& in = installer_;
        ByteCursor uids(file_.Named("installer header"));
        in.uid = uids.U32();
        const uint32_t uid2 = uids.U32();
        const uint32_t uid3 = uids.U32();
        if (uid3 != kInstallerUid || (uid2 != kRelease5Uid && uid2 != kRelease6Uid))
            throw base::ReadError("not an EPOC installer");
        in.release6 = uid2 == kRelease6Uid;
        const ByteReader header = file_.Slice(0, in.release6 ? 100 : 68, "installer header");
        KeepEnd(header.Size());
        in.uidChecksum = header.U32(12);
        if (in.uidChecksum != UidChecksum(in.uid, uid2, uid3))
            in.problems.push_back("UID checksum " + base::UidText(in.uidChecksum) + " does not match the UIDs");
        in.checksum = header.U16(16);
        languageCount_ = header.U16(18);
        recordCount_ = header.U16(20);
        requisiteCount_ = header.U16(22);
        base::CheckCount(languageCount_, kMaxLanguages, "languages");
        base::CheckCount(recordCount_, kMaxFileRecords, "files");
        base::CheckCount(requisiteCount_, kMaxRequisites, "requisites");
        if (languageCount_ == 0)
            throw base::ReadError("lists no language");
        in.installerVersion = header.U32(32);
        in.target = in.installerVersion == kEpoc16InstallerVersion ? Target::Epoc16 : Target::Epoc32;
        in.options = header.U16(36);
        in.unicode = in.release6 && (in.options & kUnicodeOption) != 0;
        in.compressed = in.release6 && (in.options & kNoCompressOption) == 0;
        in.type = header.U16(38);
        in.versionMajor = header.U16(40);
        in.versionMinor = header.U16(42);
        in.variant = header.U32(44);
        languagesAt_ = header.U32(48);
        filesAt_ = header.U32(52);
        requisitesAt_ = header.U32(56);
        namesAt_ = header.U32(64);
        if (in.release6)
            signatureAt_ = header.U32(68);
    }

    void ReadLanguages()
    {
        ByteCursor list(file_.Slice(languagesAt_, uint64_t{languageCount_} * 2, "language list"));
        for (uint32_t i = 0; i < languageCount_; ++i)
            installer_.languages.push_back(list.U16());
        KeepEnd(languagesAt_ + list.Size());
    }

    // Everything read here but the files' data is the installer's own record.
    void KeepEnd(uint64_t end) { installer_.recordEnd = std::max(installer_.recordEnd, end); }

    Text ReadText(uint32_t length, uint32_t at, const char* what)
    {
        Text text;
        text.utf16 = installer_.unicode;
        text.bytes = file_.Named(what).String(at, length);
        KeepEnd(uint64_t{at} + length);
        return text;
    }

    // Texts one a language: their lengths, then their places.
    std::vector<Text> ReadTexts(ByteCursor& table, const char* what)
    {
        ByteCursor lengths(table.Take(uint64_t{languageCount_} * 4));
        ByteCursor places(table.Take(uint64_t{languageCount_} * 4));
        std::vector<Text> texts;
        for (uint32_t i = 0; i < languageCount_; ++i) {
            const uint32_t length = lengths.U32();
            texts.push_back(ReadText(length, places.U32(), what));
        }
        return texts;
    }

    void ReadNames()
    {
        ByteCursor table(file_.Slice(namesAt_, uint64_t{languageCount_} * 8, "component name"));
        KeepEnd(namesAt_ + table.Size());
        installer_.names = ReadTexts(table, "component name");
    }

    // Each a UID, a version, a variant and a name a language.
    void ReadRequisites()
    {
        if (requisiteCount_ == 0)
            return;  // its place may be anything then
        const uint64_t size = 12 + uint64_t{languageCount_} * 8;
        ByteCursor list(file_.Slice(requisitesAt_, uint64_t{requisiteCount_} * size, "requisite list"));
        for (uint32_t i = 0; i < requisiteCount_; ++i) {
            Requisite requisite;
            requisite.uid = list.U32();
            requisite.versionMajor = list.U16();
            requisite.versionMinor = list.U16();
            requisite.variant = list.U32();
            requisite.names = ReadTexts(list, "requisite name");
            installer_.requisites.push_back(std::move(requisite));
        }
        KeepEnd(requisitesAt_ + list.Size());
    }

    void ReadFiles()
    {
        const ByteReader list = file_.Named("file list");
        uint64_t next = filesAt_;  // each record says where the next one starts
        int depth = 0;             // of the condition blocks around the next record
        for (uint32_t i = 0; i < recordCount_; ++i) {
            ByteCursor record(list, next);
            const uint32_t kind = record.U32();
            switch (kind) {
            case kSimpleRecord:
            case kMultiLanguageRecord:
                next = ReadFileRecord(record.Named("file record"), kind == kMultiLanguageRecord, depth > 0);
                break;
            case kOptionsRecord: next = SkipOptions(record.Named("options record")); break;
            case kIfRecord:
                ++depth;
                ++installer_.conditions;
                next = SkipCondition(record.Named("condition"));
                break;
            case kElseIfRecord: next = SkipCondition(record.Named("condition")); break;
            case kEndIfRecord:
                depth = std::max(depth - 1, 0);
                next = record.Offset();
                break;
            case kElseRecord: next = record.Offset(); break;
            default: throw base::ReadError("file list holds a record of unknown kind " + std::to_string(kind));
            }
        }
        KeepEnd(std::min<uint64_t>(next, fileSize_));
    }

    // A condition's expression, its length first, is not read; returns where
    // the next record starts, which may be past the end.
    static uint64_t SkipCondition(ByteCursor at)
    {
        const uint32_t bytes = at.U32();
        return at.Offset() + uint64_t{bytes};
    }

    // Each option's text a language, and the 128 bits of the options chosen;
    // returns where the next record starts.
    uint64_t SkipOptions(ByteCursor at)
    {
        const uint32_t options = at.U32();
        base::CheckCount(options, kMaxFileRecords, "options");
        const uint64_t texts = uint64_t{options} * languageCount_;
        ByteCursor lengths(at.Take(texts * 4));
        ByteCursor places(at.Take(texts * 4));
        at.Skip(16);
        for (uint64_t t = 0; t < texts; ++t) {
            const uint32_t length = lengths.U32();
            const uint32_t place = places.U32();
            if (uint64_t{place} + length <= fileSize_)
                KeepEnd(uint64_t{place} + length);
        }
        return at.Offset();
    }

    // Reads one file's record at the cursor (past its kind); returns where
    // the next record starts.
    uint64_t ReadFileRecord(ByteCursor at, bool perLanguage, bool conditional)
    {
        const uint32_t variants = perLanguage ? languageCount_ : 1;
        const uint64_t fixed = 24 + uint64_t{variants} * 8 + (installer_.release6 ? uint64_t{variants} * 4 + 8 : 0);
        ByteCursor fields(at.Take(fixed));
        FileRecord record;
        record.perLanguage = perLanguage;
        record.conditional = conditional;
        record.kind = fields.U32();
        record.details = fields.U32();
        const uint32_t sourceLength = fields.U32();
        record.source = ReadText(sourceLength, fields.U32(), "source name");
        const uint32_t destinationLength = fields.U32();
        record.destinationAt = fields.U32();
        record.destination = ReadText(destinationLength, record.destinationAt, "destination");
        // Each variant's length, then each one's place, then (release 6) each
        // one's length once installed.
        record.data.resize(variants);
        for (FileData& data : record.data)
            data.length = fields.U32();
        for (FileData& data : record.data)
            data.offset = fields.U32();
        for (FileData& data : record.data)
            data.originalLength = installer_.release6 ? fields.U32() : data.length;
        const size_t index = installer_.files.size();
        // A file the program makes for itself has no data in the installer.
        if (!record.Is(FileKind::Null)) {
            for (const FileData& data : record.data) {
                if (!InFile(data)) {
                    installer_.problems.push_back("file " + std::to_string(index + 1) +
                                                  "'s data runs past the end of the installer");
                    break;
                }
            }
        }
        if (record.Is(FileKind::Installer) && whole_)
            ReadEmbedded(record, index);
        if (record.Is(FileKind::File) && !installer_.aif && EndsWithAif(record.destination))
            installer_.aif = index;
        installer_.files.push_back(std::move(record));
        return at.Offset();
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
                record.embedded.back().place = data;
            } catch (const base::ReadError& e) {
                installer_.problems.push_back(which + ": " + e.what());
            }
        }
    }

    // True when a file's data lies inside the installer.
    bool InFile(const FileData& data) const
    {
        return data.offset <= fileSize_ && data.length <= fileSize_ - data.offset;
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

    const ByteReader file_;
    const uint64_t fileSize_;
    const int depth_;
    int& embeddedLeft_;
    const bool whole_ = true;  // false when file_ holds only the installer's first bytes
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

Installer ReadInstaller(const base::ByteReader& file)
{
    int embeddedLeft = kMaxEmbeddedInstallers;
    InstallerReader reader(file, 0, embeddedLeft);
    return reader.Read();
}

Installer ReadInstallerHead(const base::ByteReader& head, uint64_t fileSize, InstallerHead part)
{
    int embeddedLeft = 0;
    InstallerReader reader(head, fileSize, embeddedLeft);
    return reader.ReadHead(part);
}

uint64_t InstallerNamesEnd(const base::ByteReader& head)
{
    if (!head.Has(0, 12))
        return 12;
    const uint32_t uid2 = head.U32(4);
    if (head.U32(8) != kInstallerUid || (uid2 != kRelease5Uid && uid2 != kRelease6Uid))
        throw base::ReadError("not an EPOC installer");
    const uint64_t headerEnd = uid2 == kRelease6Uid ? 100 : 68;
    if (!head.Has(0, headerEnd))
        return headerEnd;
    const uint64_t languages = head.U16(18);
    base::CheckCount(languages, kMaxLanguages, "languages");
    const uint64_t languagesAt = head.U32(48);
    const uint64_t namesAt = head.U32(64);
    uint64_t end = std::max({headerEnd, languagesAt + languages * 2, namesAt + languages * 8});
    if (!head.Has(0, end))
        return end;
    // Each name's length, then each one's place.
    for (uint64_t i = 0; i < languages; ++i) {
        const uint64_t length = head.U32(namesAt + i * 4);
        const uint64_t place = head.U32(namesAt + (languages + i) * 4);
        end = std::max(end, place + length);
    }
    return end;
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

Aif ReadInstallerAif(const base::ByteReader& file, const Installer& installer)
{
    if (!installer.aif)
        throw base::ReadError("installs no application information file");
    if (installer.compressed)
        throw base::ReadError("application information file is compressed");
    const FileData& data = installer.files[*installer.aif].data.front();
    return ReadAif(file.Slice(data.offset, data.length, "application information file"));
}

}  // namespace installers
