#pragma once

// A writer of the handhelds' installer files, byte by byte: EPOC
// multi-bitmaps, application information files and installers (.sis), and
// SIBO pictures and OPL applications. The tests read what it writes; the
// sample disc's installers are made with it too. It keeps its own checksum
// code, so a reader's is checked against an independent one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace installer_files {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
}

inline void Put16(Bytes& out, uint32_t v)
{
    Put8(out, v);
    Put8(out, v >> 8);
}

inline void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void Set16(Bytes& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Set32(Bytes& out, size_t at, uint32_t v)
{
    Set16(out, at, v & 0xFFFF);
    Set16(out, at + 2, v >> 16);
}

inline uint32_t Get32(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

inline void Append(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

inline void Append(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// CRC-16, polynomial 0x1021, from zero, one bit at a time.
inline uint16_t Crc(const uint8_t* data, size_t size, uint16_t crc = 0)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The four UIDs an EPOC file starts with, the fourth their checksum.
inline Bytes Uids(uint32_t uid1, uint32_t uid2, uint32_t uid3)
{
    Bytes out;
    Put32(out, uid1);
    Put32(out, uid2);
    Put32(out, uid3);
    uint8_t even[6], odd[6];
    for (int i = 0; i < 6; ++i) {
        even[i] = out[2 * i];
        odd[i] = out[2 * i + 1];
    }
    Put32(out, static_cast<uint32_t>(Crc(odd, 6)) << 16 | Crc(even, 6));
    return out;
}

// ---- Bitmaps ----

enum Compression { kPlain = 0, kRle8 = 1, kRle12 = 2, kRle16 = 3, kRle24 = 4 };

// A bitmap by its pixel values as the handheld stores them: a grey level or
// palette index of `bits` bits, a 12-bit 0xRGB, a 16-bit 5-6-5 or a 24-bit
// 0xRRGGBB; rows top first.
struct BitmapPlan {
    int width = 0;
    int height = 0;
    int bits = 8;
    bool colour = false;
    Compression compression = kPlain;
    std::vector<uint32_t> values;
};

inline size_t RowBytes(int width, int bits)
{
    if (bits == 24)
        return (static_cast<size_t>(width) * 3 + 11) / 12 * 12;
    const int b = bits == 12 ? 16 : bits;
    return (static_cast<size_t>(width) * b + 31) / 32 * 4;
}

// The rows as stored uncompressed: pixels packed low bits first, rows
// padded to whole words.
inline Bytes PackRows(const BitmapPlan& plan)
{
    const size_t rowBytes = RowBytes(plan.width, plan.bits);
    Bytes out(rowBytes * plan.height, 0);
    for (int y = 0; y < plan.height; ++y) {
        uint8_t* row = out.data() + y * rowBytes;
        for (int x = 0; x < plan.width; ++x) {
            const uint32_t v = plan.values[static_cast<size_t>(y) * plan.width + x];
            switch (plan.bits) {
            case 1:
            case 2:
            case 4: {
                const int perByte = 8 / plan.bits;
                row[x / perByte] |= static_cast<uint8_t>((v & ((1u << plan.bits) - 1)) << (x % perByte * plan.bits));
                break;
            }
            case 8: row[x] = static_cast<uint8_t>(v); break;
            case 12:
            case 16:
                row[2 * x] = static_cast<uint8_t>(v);
                row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            default:
                row[3 * x] = static_cast<uint8_t>(v);
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            }
        }
    }
    return out;
}

// Runs of `unit`-byte pixels: a repeat where two or more match, literals
// otherwise, at most 128 a run.
inline Bytes RunLengthEncode(const Bytes& data, size_t unit)
{
    Bytes out;
    const size_t count = data.size() / unit;
    auto same = [&](size_t a, size_t b) {
        for (size_t k = 0; k < unit; ++k)
            if (data[a * unit + k] != data[b * unit + k])
                return false;
        return true;
    };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run >= 2) {
            Put8(out, static_cast<uint32_t>(run - 1));
            out.insert(out.end(), data.begin() + i * unit, data.begin() + (i + 1) * unit);
            i += run;
            continue;
        }
        size_t literal = 1;
        while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
            ++literal;
        Put8(out, static_cast<uint32_t>(256 - literal));
        out.insert(out.end(), data.begin() + i * unit, data.begin() + (i + literal) * unit);
        i += literal;
    }
    return out;
}

// Twelve-bit runs: a word holds the run length less one in its top bits.
inline Bytes RunLengthEncode12(const Bytes& data)
{
    Bytes out;
    const size_t count = data.size() / 2;
    auto pixel = [&](size_t i) { return static_cast<uint32_t>(data[2 * i] | data[2 * i + 1] << 8) & 0xFFF; };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 16 && pixel(i + run) == pixel(i))
            ++run;
        Put16(out, static_cast<uint32_t>(run - 1) << 12 | pixel(i));
        i += run;
    }
    return out;
}

// A bitmap as stored: its 40-byte header, then its pixels.
inline Bytes BitmapBytes(const BitmapPlan& plan)
{
    Bytes pixels = PackRows(plan);
    switch (plan.compression) {
    case kPlain: break;
    case kRle8: pixels = RunLengthEncode(pixels, 1); break;
    case kRle12: pixels = RunLengthEncode12(pixels); break;
    case kRle16: pixels = RunLengthEncode(pixels, 2); break;
    case kRle24: pixels = RunLengthEncode(pixels, 3); break;
    }
    Bytes out;
    Put32(out, static_cast<uint32_t>(40 + pixels.size()));
    Put32(out, 40);
    Put32(out, plan.width);
    Put32(out, plan.height);
    Put32(out, 0);  // size in twips: unused
    Put32(out, 0);
    Put32(out, plan.bits);
    Put32(out, plan.colour ? 1 : 0);
    Put32(out, 0);  // palette entries
    Put32(out, plan.compression);
    Append(out, pixels);
    return out;
}

constexpr uint32_t kDirectFileStore = 0x10000037;
constexpr uint32_t kMultiBitmap = 0x10000042;
constexpr uint32_t kAppInfo = 0x1000006A;

// A multi-bitmap file of bitmaps already stored (BitmapBytes).
inline Bytes MultiBitmapFileOf(const std::vector<Bytes>& stored)
{
    Bytes out = Uids(kDirectFileStore, kMultiBitmap, 0);
    Put32(out, 0);  // the list's place, set below
    std::vector<uint32_t> offsets;
    for (const Bytes& bitmap : stored) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Append(out, bitmap);
    }
    Set32(out, 16, static_cast<uint32_t>(out.size()));
    Put32(out, static_cast<uint32_t>(offsets.size()));
    for (uint32_t offset : offsets)
        Put32(out, offset);
    return out;
}

inline Bytes MultiBitmapFile(const std::vector<BitmapPlan>& bitmaps)
{
    std::vector<Bytes> stored;
    for (const BitmapPlan& bitmap : bitmaps)
        stored.push_back(BitmapBytes(bitmap));
    return MultiBitmapFileOf(stored);
}

// A picture and its mask: 0 (black) in the mask shows the pixel.
struct IconPlan {
    BitmapPlan picture;
    BitmapPlan mask;
};

struct AifPlan {
    uint32_t uid = 0;
    std::vector<std::pair<uint16_t, std::string>> captions;  // language, 8-bit text
    std::vector<IconPlan> icons;
};

inline Bytes AifFile(const AifPlan& plan)
{
    Bytes out = Uids(kDirectFileStore, kAppInfo, plan.uid);
    Put32(out, 0);  // the trailer's place, set below
    std::vector<uint32_t> iconAt;
    for (const IconPlan& icon : plan.icons) {
        iconAt.push_back(static_cast<uint32_t>(out.size()));
        Append(out, BitmapBytes(icon.picture));
        Append(out, BitmapBytes(icon.mask));
    }
    std::vector<uint32_t> captionAt;
    for (const auto& [language, text] : plan.captions) {
        captionAt.push_back(static_cast<uint32_t>(out.size()));
        Put8(out, static_cast<uint32_t>(text.size()) << 2 | 2);  // an 8-bit text's length, as a count
        Append(out, text);
    }
    Set32(out, 16, static_cast<uint32_t>(out.size()));
    Put8(out, static_cast<uint32_t>(plan.captions.size()) << 1);
    for (size_t i = 0; i < plan.captions.size(); ++i) {
        Put32(out, captionAt[i]);
        Put16(out, plan.captions[i].first);
    }
    Put8(out, static_cast<uint32_t>(plan.icons.size()) << 1);
    for (size_t i = 0; i < plan.icons.size(); ++i) {
        Put32(out, iconAt[i]);
        Put16(out, plan.icons[i].picture.width);
    }
    // Capabilities: embeddability, new file, hidden, and the rest zero.
    for (int i = 0; i < 5; ++i)
        Put32(out, 0);
    Put8(out, 0);
    return out;
}

// ---- Installers ----

constexpr uint32_t kInstallerUid3 = 0x10000419;
constexpr uint32_t kRelease5 = 0x1000006D;
constexpr uint32_t kRelease6 = 0x10003A12;

struct FilePlan {
    uint32_t kind = 0;  // 0 file, 1 text, 2 installer, 3 run, 4 none
    uint32_t details = 0;
    std::string source;
    std::string destination;
    // One entry for every language, or one for all.
    std::vector<Bytes> data;
};

// A program the installer needs on the handheld first.
struct RequisitePlan {
    uint32_t uid = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t variant = 0;
    std::vector<std::string> names;  // one a language
};

struct InstallerPlan {
    uint32_t uid = 0x10004A21;
    std::vector<uint16_t> languages = {1};
    std::vector<std::string> names = {"Program"};  // one a language
    uint16_t major = 1;
    uint16_t minor = 0;
    uint32_t installerVersion = 0x64;  // release 5; 0x10 marks a SIBO installer
    bool release6 = false;
    // Release 6 only: its texts are UTF-16 (names, sources and destinations
    // given as little-endian UTF-16 bytes).
    bool unicode = false;
    // The layout of releases 3 to 5 with the Unicode option: release 5's
    // Unicode build (its texts still written as given).
    bool unicodeOption = false;
    // Release 6 only: the files' data packed as zlib streams (ZlibStored).
    bool packed = false;
    std::vector<FilePlan> files;
    std::vector<RequisitePlan> requisites;
    // Records of the other kinds (options, conditions), each whole from its
    // kind on, written before the file of the index given (files.size():
    // after the last) and counted with the files.
    std::vector<std::pair<size_t, Bytes>> otherRecords;
};

// A condition's records: IF (with its expression's bytes, which the reader
// skips), ELSE, ENDIF.
inline Bytes IfRecord(const Bytes& expression)
{
    Bytes out;
    Put32(out, 3);
    Put32(out, static_cast<uint32_t>(expression.size()));
    Append(out, expression);
    return out;
}

inline Bytes ElseRecord()
{
    Bytes out;
    Put32(out, 5);
    return out;
}

inline Bytes EndIfRecord()
{
    Bytes out;
    Put32(out, 6);
    return out;
}

// The header's fields the hostile tests change.
constexpr size_t kChecksumAt = 16;
constexpr size_t kLanguageCountAt = 18;
constexpr size_t kFileCountAt = 20;
constexpr size_t kLanguagesPlaceAt = 48;
constexpr size_t kFilesPlaceAt = 52;
constexpr size_t kRequisitesPlaceAt = 56;
constexpr size_t kNamesPlaceAt = 64;

// Sets the checksum for the bytes as they are (after a test changed some).
inline void SetChecksum(Bytes& sis)
{
    uint16_t crc = Crc(sis.data(), 16);
    crc = Crc(sis.data() + 18, sis.size() - 18, crc);
    Set16(sis, kChecksumAt, crc);
}

// Header, languages, file records (in the order given), component name,
// strings, then the files' data, as the handhelds' own tool lays it out.
inline Bytes ZlibStored(const Bytes& data);

inline Bytes InstallerBytes(const InstallerPlan& plan)
{
    const size_t languages = plan.languages.size();
    // Each variant's bytes as the installer holds them.
    std::vector<std::vector<Bytes>> held;
    for (const FilePlan& file : plan.files) {
        held.emplace_back();
        for (const Bytes& data : file.data)
            held.back().push_back(plan.release6 && plan.packed ? ZlibStored(data) : data);
    }
    Bytes out = Uids(plan.uid, plan.release6 ? kRelease6 : kRelease5, kInstallerUid3);
    Put16(out, 0);  // checksum, set last
    Put16(out, static_cast<uint32_t>(languages));
    Put16(out, static_cast<uint32_t>(plan.files.size() + plan.otherRecords.size()));
    Put16(out, static_cast<uint32_t>(plan.requisites.size()));
    Put16(out, 0);  // language installed
    Put16(out, 0);  // files installed
    Put16(out, 0);  // drive installed to
    Put16(out, 0);  // capabilities
    Put32(out, plan.installerVersion);
    // Options: release 6 files stored uncompressed unless packed, and its
    // texts in UTF-16; the Unicode option alone in the older layout.
    Put16(out, plan.release6 ? (plan.packed ? 0 : 0x8) | (plan.unicode ? 0x1 : 0) : (plan.unicodeOption ? 0x1 : 0));
    Put16(out, 0);  // type: application
    Put16(out, plan.major);
    Put16(out, plan.minor);
    Put32(out, 0);  // variant
    for (int i = 0; i < 5; ++i)
        Put32(out, 0);  // places of languages, files, requisites, certificates, name
    if (plan.release6)
        out.resize(100, 0);  // signature, capabilities, space, reserved
    Set32(out, kLanguagesPlaceAt, static_cast<uint32_t>(out.size()));
    for (uint16_t language : plan.languages)
        Put16(out, language);

    // Records first with zero places, patched once the strings and data are.
    struct Patch {
        size_t at;
        enum { Source, Destination, Data } what;
        size_t file;
        size_t variant;
    };
    std::vector<Patch> patches;
    const auto otherRecordsBefore = [&](size_t f) {
        for (const auto& [before, record] : plan.otherRecords)
            if (before == f)
                Append(out, record);
    };
    Set32(out, kFilesPlaceAt, static_cast<uint32_t>(out.size()));
    for (size_t f = 0; f < plan.files.size(); ++f) {
        otherRecordsBefore(f);
        const FilePlan& file = plan.files[f];
        const size_t variants = file.data.size() > 1 ? languages : 1;
        Put32(out, variants > 1 ? 1 : 0);
        Put32(out, file.kind);
        Put32(out, file.details);
        Put32(out, static_cast<uint32_t>(file.source.size()));
        patches.push_back({out.size(), Patch::Source, f, 0});
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(file.destination.size()));
        patches.push_back({out.size(), Patch::Destination, f, 0});
        Put32(out, 0);
        for (size_t v = 0; v < variants; ++v)
            Put32(out, static_cast<uint32_t>(v < held[f].size() ? held[f][v].size() : 0));
        for (size_t v = 0; v < variants; ++v) {
            patches.push_back({out.size(), Patch::Data, f, v});
            Put32(out, 0);
        }
        if (plan.release6) {
            for (size_t v = 0; v < variants; ++v)
                Put32(out, static_cast<uint32_t>(v < file.data.size() ? file.data[v].size() : 0));
            Put32(out, 0);  // MIME type
            Put32(out, 0);
        }
    }
    otherRecordsBefore(plan.files.size());
    Set32(out, kRequisitesPlaceAt, static_cast<uint32_t>(out.size()));
    std::vector<size_t> requisiteNameAt;  // each requisite's places of its names
    for (const RequisitePlan& requisite : plan.requisites) {
        Put32(out, requisite.uid);
        Put16(out, requisite.major);
        Put16(out, requisite.minor);
        Put32(out, requisite.variant);
        for (size_t i = 0; i < languages; ++i)
            Put32(out, static_cast<uint32_t>(i < requisite.names.size() ? requisite.names[i].size() : 0));
        requisiteNameAt.push_back(out.size());
        for (size_t i = 0; i < languages; ++i)
            Put32(out, 0);
    }
    const size_t nameRecord = out.size();
    Set32(out, kNamesPlaceAt, static_cast<uint32_t>(nameRecord));
    for (size_t i = 0; i < languages; ++i)
        Put32(out, static_cast<uint32_t>(i < plan.names.size() ? plan.names[i].size() : 0));
    for (size_t i = 0; i < languages; ++i)
        Put32(out, 0);

    for (const Patch& patch : patches) {
        const FilePlan& file = plan.files[patch.file];
        if (patch.what == Patch::Source) {
            Set32(out, patch.at, static_cast<uint32_t>(out.size()));
            Append(out, file.source);
        } else if (patch.what == Patch::Destination) {
            Set32(out, patch.at, static_cast<uint32_t>(out.size()));
            Append(out, file.destination);
        }
    }
    for (size_t i = 0; i < languages; ++i) {
        Set32(out, nameRecord + (languages + i) * 4, static_cast<uint32_t>(out.size()));
        if (i < plan.names.size())
            Append(out, plan.names[i]);
    }
    for (size_t r = 0; r < plan.requisites.size(); ++r) {
        for (size_t i = 0; i < languages; ++i) {
            Set32(out, requisiteNameAt[r] + i * 4, static_cast<uint32_t>(out.size()));
            if (i < plan.requisites[r].names.size())
                Append(out, plan.requisites[r].names[i]);
        }
    }
    for (const Patch& patch : patches) {
        if (patch.what != Patch::Data)
            continue;
        Set32(out, patch.at, static_cast<uint32_t>(out.size()));
        if (patch.variant < held[patch.file].size())
            Append(out, held[patch.file][patch.variant]);
    }
    SetChecksum(out);
    return out;
}

// Bytes as a zlib stream of stored blocks, as release 6 packs a file: what
// any inflater reads, made without a compressor.
inline Bytes ZlibStored(const Bytes& data)
{
    Bytes out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t block = std::min<size_t>(data.size() - at, 0xFFFF);
        const bool last = at + block == data.size();
        Put8(out, last ? 1 : 0);
        Put16(out, static_cast<uint32_t>(block));
        Put16(out, static_cast<uint32_t>(~block & 0xFFFF));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + block));
        at += block;
    } while (at < data.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        Put8(out, adler >> shift);
    return out;
}

// ---- The code a program installs ----

constexpr uint32_t kExecutable = 0x1000007A;
constexpr uint32_t kLibrary = 0x10000079;
constexpr uint32_t kApp8 = 0x1000006C;
constexpr uint32_t kApp16 = 0x100039CE;
constexpr uint32_t kOpx = 0x1000005D;
constexpr uint32_t kOplModule8 = 0x10000073;
constexpr uint32_t kOplApp8 = 0x10000074;
constexpr uint32_t kOplModule16 = 0x100055C0;
constexpr uint32_t kOplApp16 = 0x100055C1;

// An EPOC32 image: the UIDs, the "EPOC" signature, an ARM processor's code,
// the rest of the 124-byte header zero but for the code's place, then the code.
inline Bytes E32Image(uint32_t uid1, uint32_t uid2, uint32_t uid3, const Bytes& code)
{
    Bytes out = Uids(uid1, uid2, uid3);
    Append(out, std::string("EPOC"));
    Put32(out, 0x2000);  // the processor: ARM
    out.resize(0x7C, 0);
    Set32(out, 0x30, static_cast<uint32_t>(code.size()));  // the code's size
    Set32(out, 0x64, 0x7C);                                // and its place
    Append(out, code);
    return out;
}

// A translated EPOC OPL module (kOplModule8, kOplModule16) or application
// (kOplApp8, kOplApp16): the UIDs, the root stream's place, the source
// name, then the root stream: the interpreter's UID, the translator's
// version, the least runtime version, the source name's place and no
// procedures.
inline Bytes EpocOplFile(uint32_t uid2, uint32_t uid3, uint32_t interpreter, uint16_t runtime,
                         const std::string& sourceName)
{
    Bytes out = Uids(kDirectFileStore, uid2, uid3);
    Put32(out, 0);  // the root stream's place, set below
    const size_t sourceAt = out.size();
    Put8(out, static_cast<uint32_t>(sourceName.size()));
    Append(out, sourceName);
    Set32(out, 16, static_cast<uint32_t>(out.size()));
    Put32(out, interpreter);
    Put16(out, runtime);  // translator
    Put16(out, runtime);
    Put32(out, static_cast<uint32_t>(sourceAt));
    Put32(out, 0);  // procedures
    Put32(out, 0);  // OPL extensions
    Put16(out, 0);  // not for debugging
    return out;
}

// ---- SIBO ----

// A picture file of 1-bit planes; each plane's values are 1 for black.
struct PlanePlan {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

inline Bytes PicFile(const std::vector<PlanePlan>& planes)
{
    Bytes out;
    Append(out, std::string("PIC\xDC\x30\x30", 6));
    Put16(out, static_cast<uint32_t>(planes.size()));
    const size_t tableEnd = out.size() + planes.size() * 12;
    size_t dataAt = tableEnd;
    Bytes data;
    for (size_t i = 0; i < planes.size(); ++i) {
        const PlanePlan& plane = planes[i];
        const size_t rowBytes = (static_cast<size_t>(plane.width) + 15) / 16 * 2;
        Bytes rows(rowBytes * plane.height, 0);
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                if (plane.bits[static_cast<size_t>(y) * plane.width + x])
                    rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(1 << (x % 8));
        const size_t entryEnd = 8 + (i + 1) * 12;
        Put16(out, Crc(rows.data(), rows.size()));
        Put16(out, plane.width);
        Put16(out, plane.height);
        Put16(out, static_cast<uint32_t>(rows.size()));
        Put32(out, static_cast<uint32_t>(dataAt - entryEnd));  // from the entry's end
        dataAt += rows.size();
        Append(data, rows);
    }
    Append(out, data);
    return out;
}

// An OPL application: header, source name, icon, application information
// (name with extension, folder, type), then a module header with no
// procedures. `name` empty leaves the information out (a plain module).
inline Bytes OplApplication(const std::string& sourceName, const std::string& name, const Bytes& icon)
{
    Bytes out;
    Append(out, std::string("OPLObjectFile**\0", 16));
    Put16(out, 1);  // format version
    Put16(out, 0);  // the module header's place, set below
    Put8(out, static_cast<uint32_t>(sourceName.size()));
    Append(out, sourceName);
    if (!icon.empty()) {
        Put16(out, static_cast<uint32_t>(icon.size()));
        Append(out, icon);
    }
    if (!name.empty()) {
        Put16(out, 36);
        std::string field = name;
        field.resize(14, '\0');
        Append(out, field);
        std::string folder = "\\OPD\\";
        folder.resize(20, '\0');
        Append(out, folder);
        Put16(out, 0);  // type
    }
    Set16(out, 18, static_cast<uint32_t>(out.size()));
    Put32(out, 12);      // module length
    Put16(out, 0x111F);  // translator version
    Put16(out, 0x111F);  // runtime version
    Put32(out, 0);       // procedure table
    return out;
}

// A native application image: its header, then the code as given (the
// reader tells the kind by the header alone).
inline Bytes NativeImage(const Bytes& code)
{
    Bytes out;
    Append(out, std::string("ImageFileType**\0", 16));
    Append(out, code);
    return out;
}

}  // namespace installer_files
