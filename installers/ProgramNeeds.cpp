/*
 * Works out what code a program's files hold and which machines it can go to. CodeOfFile tells one
 * file by its header; CodeOfInstaller runs it over the files an installer carries, inflating
 * packed ones just far enough, and merges the answers into one ProgramCode. ReleaseOf reads the
 * release from the installer's header fields, and ReachOf joins release and code into a family and
 * its list of rules. Headers too short or of another kind give an empty answer, not an error, so
 * each place is checked against the file's length before it is read.
 */
#include "installers/ProgramNeeds.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "installers/Bitmaps.h"
#include "installers/Checksums.h"
#include "installers/Installer.h"

namespace installers {

namespace {

using base::ByteReader;

// Where an EPOC32 image keeps its signature, after the UIDs and their checksum.
constexpr uint64_t kImageSignatureAt = 16;
// Compared over 4 bytes, so the literal's closing zero takes no part.
constexpr char kImageSignature[] = "EPOC";
// A translated OPL file's header: the UIDs, their checksum, the root stream's place.
constexpr uint64_t kOplHeaderBytes = 20;
// The root stream starts with the interpreter's UID, the translator's
// version and the least runtime version.
constexpr uint64_t kOplRootBytes = 8;
// 15 characters: with the literal's closing zero they make the 16 bytes compared, so the file must
// hold that zero too.
constexpr char kSiboOplMagic[] = "OPLObjectFile**";
constexpr char kSiboImageMagic[] = "ImageFileType**";
constexpr uint64_t kSiboMagicBytes = 16;
// A SIBO module's header (its place at offset 18) holds the module's length,
// the translator's version and the least runtime version.
constexpr uint64_t kSiboModuleAt = 18;
// How far a packed file is inflated for an OPL module's root stream; past
// that its runtime is left unread.
constexpr size_t kMaxInflatedHeader = 1 << 20;

// The length check comes first, so a file too short for the magic is no match and memcmp stays
// inside the data.
bool HoldsAt(const ByteReader& file, uint64_t at, const char* magic, uint64_t bytes)
{
    return file.Has(at, bytes) && std::memcmp(file.Data() + at, magic, bytes) == 0;
}

bool StartsWith(const ByteReader& file, const char* magic, uint64_t bytes)
{
    return HoldsAt(file, 0, magic, bytes);
}

// A true answer also means 16 bytes are there, which lets callers read the three UIDs with no
// check of their own.
bool UidsHold(const ByteReader& file)
{
    return file.Has(0, 16) && file.U32(12) == UidChecksum(file.U32(0), file.U32(4), file.U32(8));
}

// The caller must have matched one of the two SIBO magics: whatever is not an image is taken for
// OPL here.
FileCode SiboCode(const ByteReader& file)
{
    FileCode code;
    code.build = Build::Sibo;
    if (StartsWith(file, kSiboImageMagic, kSiboMagicBytes)) {
        code.native = true;
        return code;
    }
    code.opl = true;
    if (file.Has(kSiboModuleAt, 2)) {
        // With 20 stored here, the header spans bytes 20 to 27 and the runtime version is read at
        // 26. A header running past the end leaves the runtime empty, and the file still counts as
        // OPL.
        const uint16_t moduleAt = file.U16(kSiboModuleAt);
        if (file.Has(moduleAt, 8))
            code.runtime = OplRuntime{std::nullopt, file.U16(moduleAt + 6)};
    }
    return code;
}

// Needs the 20 header bytes and one of the four OPL second UIDs, both checked by CodeOfFile: the
// root's place is read unchecked, and any UID but the two 8-bit ones counts as Unicode.
FileCode EpocOplCode(const ByteReader& file, uint32_t uid2)
{
    FileCode code;
    code.opl = true;
    code.build = uid2 == kOplModule8Uid || uid2 == kOplApp8Uid ? Build::EightBit : Build::Unicode;
    const uint32_t root = file.U32(16);
    if (file.Has(root, kOplRootBytes))
        code.runtime = OplRuntime{file.U32(root), file.U16(root + 6)};
    return code;
}

// The first `want` bytes a zlib stream inflates to (fewer when it ends or
// breaks first).
std::vector<uint8_t> InflatedPrefix(const ByteReader& packed, size_t want)
{
    std::vector<uint8_t> out(want);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(packed.Data());
    // zlib counts its input in a 32-bit field; without the cap a larger size would wrap to a small
    // one.
    stream.avail_in = static_cast<uInt>(std::min<size_t>(packed.Size(), UINT32_MAX));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(want);
    while (stream.avail_out > 0) {
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK)
            break;  // the end, damage, or no input left
    }
    // Cuts off the zeros never written: with 20 wanted and 5 still free, 15 remain. Callers rely
    // on this size to tell a full header from a short one.
    out.resize(want - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// Gathers into one `code` across the whole recursion, so what was found before a throw can still
// be taken from it.
class InstallerCode {
public:
    explicit InstallerCode(bool compressed) : compressed_(compressed) {}

    void Read(const ByteReader& file, const Installer& installer)
    {
        for (const FileRecord& record : installer.files) {
            if ((record.Is(FileKind::File) || record.Is(FileKind::Run)) && !record.data.empty()) {
                const FileData& data = record.data.front();
                if (file.Has(data.offset, data.length))
                    Add(file.Slice(data.offset, data.length));
            }
            // Each embedded installer's place is within this one.
            for (const Installer& embedded : record.embedded) {
                // An embedded installer's offsets count from its own start, hence the slice: data
                // at 200 in an installer placed at 1000 is byte 1200 of the outer file.
                if (file.Has(embedded.place.offset, embedded.place.length))
                    Read(file.Slice(embedded.place.offset, embedded.place.length), embedded);
            }
        }
    }

    ProgramCode code;

private:
    void Add(const ByteReader& data)
    {
        if (!compressed_) {
            code.Add(CodeOfFile(data));
            return;
        }
        // These 20 bytes reach the checksum, the image signature and the root stream's place,
        // enough to tell the kind of code.
        std::vector<uint8_t> header = InflatedPrefix(data, kOplHeaderBytes);
        FileCode file = CodeOfFile(ByteReader(header));
        // An OPL module's root stream may lie anywhere in it.
        if (file.opl && file.build != Build::Sibo && !file.runtime && header.size() == kOplHeaderBytes) {
            // Added in 64 bits: a root at 0xFFFFFFFC would wrap to 4 in 32 bits and pass the limit
            // below.
            const uint64_t rootEnd = uint64_t{ByteReader(header).U32(16)} + kOplRootBytes;
            if (rootEnd <= kMaxInflatedHeader) {
                // Inflates again from the beginning, as the first stream is closed. If the data
                // ends before the root, the module remains OPL without a runtime.
                header = InflatedPrefix(data, static_cast<size_t>(rootEnd));
                file = CodeOfFile(ByteReader(header));
            }
        }
        code.Add(file);
    }

    const bool compressed_;
};

}  // namespace

FileCode CodeOfFile(const ByteReader& file)
{
    if (StartsWith(file, kSiboOplMagic, kSiboMagicBytes) || StartsWith(file, kSiboImageMagic, kSiboMagicBytes))
        return SiboCode(file);
    // The SIBO magics are tried before this, since those files are not told by UIDs.
    if (!UidsHold(file))
        return {};
    const uint32_t uid1 = file.U32(0);
    const uint32_t uid2 = file.U32(4);
    if ((uid1 == kExecutableUid || uid1 == kLibraryUid) && HoldsAt(file, kImageSignatureAt, kImageSignature, 4)) {
        FileCode code;
        code.native = true;
        code.build = uid2 == kApp8Uid ? Build::EightBit : uid2 == kApp16Uid ? Build::Unicode : Build::Unknown;
        return code;
    }
    if (uid1 == kDirectFileStoreUid && file.Has(0, kOplHeaderBytes) &&
        (uid2 == kOplModule8Uid || uid2 == kOplApp8Uid || uid2 == kOplModule16Uid || uid2 == kOplApp16Uid))
        return EpocOplCode(file, uid2);
    return {};
}

std::optional<uint64_t> CodeLooksAt(const ByteReader& head)
{
    static_assert(kCodeHeadBytes >= kOplHeaderBytes && kCodeHeadBytes >= kSiboModuleAt + 2 &&
                  kCodeHeadBytes >= kImageSignatureAt + 4 && kCodeFieldBytes >= kOplRootBytes);
    if (StartsWith(head, kSiboOplMagic, kSiboMagicBytes))
        return head.Has(kSiboModuleAt, 2) ? std::optional<uint64_t>(head.U16(kSiboModuleAt)) : std::nullopt;
    // UID2 is not looked at, so a store that is not OPL also gets a place; CodeOfFile still turns
    // it down.
    if (UidsHold(head) && head.U32(0) == kDirectFileStoreUid && head.Has(0, kOplHeaderBytes))
        return head.U32(16);
    return std::nullopt;
}

// Flags are only ever set, so the order of calls matters to `oplRuntime` alone. SIBO and unknown
// builds set neither width flag.
void ProgramCode::Add(const FileCode& file)
{
    opl = opl || file.opl;
    native = native || file.native;
    eightBit = eightBit || file.build == Build::EightBit;
    unicode = unicode || file.build == Build::Unicode;
    if (!oplRuntime && file.runtime)
        oplRuntime = file.runtime;
}

ProgramCode CodeOfInstaller(const ByteReader& file, const Installer& installer)
{
    InstallerCode reader(installer.compressed);
    try {
        reader.Read(file, installer);
    } catch (const base::ReadError&) {
        // The reader checked every place it keeps; a read past them leaves
        // what was found so far.
    }
    return reader.code;
}

const char* ReleaseKey(Release release)
{
    switch (release) {
    case Release::Epoc16: return "epoc16";
    case Release::R3: return "r3-r4";
    case Release::R5: return "r5";
    case Release::R5Unicode: return "r5u";
    case Release::R6: return "r6";
    }
    return "";
}

// The order decides: the Unicode option is tested before the version, so version 100 with it is
// R5Unicode, and without it R5.
Release ReleaseOf(const Installer& installer)
{
    if (installer.release6)
        return Release::R6;
    if (installer.installerVersion == kEpoc16InstallerVersion)
        return Release::Epoc16;
    if ((installer.options & kUnicodeOption) != 0)
        return Release::R5Unicode;
    return installer.installerVersion >= kRelease5InstallerVersion ? Release::R5 : Release::R3;
}

const char* ReachRuleKey(ReachRule rule)
{
    switch (rule) {
    case ReachRule::SiboInstaller: return "sibo-installer";
    case ReachRule::SiboProgram: return "sibo-program";
    case ReachRule::Release3: return "release-3";
    case ReachRule::Release5: return "release-5";
    case ReachRule::Release5Unicode: return "release-5-unicode";
    case ReachRule::Release6: return "release-6";
    case ReachRule::OplAnyRuntime: return "opl-any-runtime";
    case ReachRule::NativeHandheld: return "native-handheld";
    case ReachRule::NoCode: return "no-code";
    case ReachRule::UnicodeCode: return "unicode-code";
    case ReachRule::EightBitCode: return "8-bit-code";
    }
    return "";
}

const char* FamilyKey(MachineReach::Family family)
{
    switch (family) {
    case MachineReach::Family::Sibo: return "sibo";
    case MachineReach::Family::EightBit: return "8-bit";
    case MachineReach::Family::Unicode: return "unicode";
    }
    return "";
}

// `siboProgram` matters for Epoc16 only. Code of the other text width adds a rule but leaves the
// family as the release set it.
MachineReach ReachOf(Release release, const ProgramCode& code, bool siboProgram)
{
    MachineReach reach;
    reach.from = release;
    switch (release) {
    case Release::Epoc16:
        reach.family = MachineReach::Family::Sibo;
        reach.rules.push_back(siboProgram ? ReachRule::SiboProgram : ReachRule::SiboInstaller);
        break;
    case Release::R3:
    case Release::R5:
        reach.family = MachineReach::Family::EightBit;
        reach.rules.push_back(release == Release::R3 ? ReachRule::Release3 : ReachRule::Release5);
        if (code.unicode)
            reach.rules.push_back(ReachRule::UnicodeCode);
        break;
    case Release::R5Unicode:
    case Release::R6:
        reach.family = MachineReach::Family::Unicode;
        reach.rules.push_back(release == Release::R6 ? ReachRule::Release6 : ReachRule::Release5Unicode);
        if (code.eightBit)
            reach.rules.push_back(ReachRule::EightBitCode);
        break;
    }
    // Native code outweighs OPL: one native file among OPL modules gives NativeHandheld and no
    // `anyOplRuntime`. An R5 installer of 8-bit OPL alone gets Release5, then OplAnyRuntime.
    if (code.native)
        reach.rules.push_back(ReachRule::NativeHandheld);
    else if (code.opl)
        reach.rules.push_back(ReachRule::OplAnyRuntime);
    else
        reach.rules.push_back(ReachRule::NoCode);
    reach.anyOplRuntime = code.opl && !code.native;
    return reach;
}

}  // namespace installers
