#include "installers/Sibo.h"

#include <cstring>

namespace installers {

namespace {

constexpr char kPicMagic[] = "PIC\xDC";
constexpr char kOplMagic[] = "OPLObjectFile**";  // then a zero byte
constexpr char kImageMagic[] = "ImageFileType**";
constexpr uint64_t kMagicBytes = 16;
// The application information an OPL application carries: its name (with
// an extension) in 14 bytes, its folder in 20, its type.
constexpr uint32_t kOplInfoBytes = 36;

bool StartsWith(const Reader& file, const char* magic, size_t bytes)
{
    return file.Has(0, bytes) && std::memcmp(file.Data(), magic, bytes) == 0;
}

// Up to the first zero byte.
std::string ZeroTerminated(const std::string& field)
{
    return field.substr(0, field.find('\0'));
}

// A file name without its folder or extension.
std::string BaseName(const std::string& path)
{
    std::string base = path.substr(path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1);
    return base.substr(0, base.find('.'));
}

}  // namespace

bool LooksLikePic(const Reader& file)
{
    return StartsWith(file, kPicMagic, 4);
}

Pic ReadPic(const Reader& file)
{
    if (!LooksLikePic(file))
        throw ReadError("not a SIBO picture");
    const uint16_t count = file.U16(6, "picture header");
    CheckCount(count, kMaxPicPlanes, "bitmaps");
    file.Need(8, uint64_t{count} * 12, "bitmap list");
    Pic pic;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 8 + uint64_t{i} * 12;
        PicPlane plane;
        plane.width = file.U16(entry + 2, "bitmap list");
        plane.height = file.U16(entry + 4, "bitmap list");
        if (static_cast<uint64_t>(plane.width) > kMaxPicSide || static_cast<uint64_t>(plane.height) > kMaxPicSide)
            throw ReadError("picture bitmap is too big");
        // Rows are whole 16-bit words; the offset counts from the entry's end.
        const uint64_t rowBytes = (static_cast<uint64_t>(plane.width) + 15) / 16 * 2;
        const uint64_t at = entry + 12 + file.U32(entry + 8, "bitmap list");
        const Reader rows = file.Slice(at, rowBytes * plane.height, "picture bitmap");
        plane.bits.resize(static_cast<size_t>(plane.width) * plane.height);
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                plane.bits[static_cast<size_t>(y) * plane.width + x] =
                    (rows.Data()[y * rowBytes + x / 8] >> (x % 8)) & 1;
        pic.planes.push_back(std::move(plane));
    }
    return pic;
}

pictures::Image PicToImage(const Pic& pic)
{
    pictures::Image image;
    if (pic.planes.empty())
        return image;
    const PicPlane& black = pic.planes[0];
    const PicPlane* grey = nullptr;
    if (pic.planes.size() >= 2 && pic.planes[1].width == black.width && pic.planes[1].height == black.height)
        grey = &pic.planes[1];
    image.width = black.width;
    image.height = black.height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Black wins over grey; neither is white.
            const uint32_t level = black.At(x, y) ? 0x00 : (grey && grey->At(x, y)) ? 0x80 : 0xFF;
            image.pixels[static_cast<size_t>(y) * image.width + x] = 0xFF000000 | level << 16 | level << 8 | level;
        }
    }
    return image;
}

bool LooksLikeSiboProgram(const Reader& file)
{
    return StartsWith(file, kOplMagic, kMagicBytes) || StartsWith(file, kImageMagic, kMagicBytes);
}

SiboProgram ReadSiboProgram(const Reader& file)
{
    SiboProgram program;
    if (StartsWith(file, kImageMagic, kMagicBytes)) {
        // A native image: recognised; its own resources are not read.
        program.kind = SiboKind::NativeApplication;
        return program;
    }
    if (!StartsWith(file, kOplMagic, kMagicBytes))
        throw ReadError("not a SIBO program");
    // The embedded files (the icon, the application information) lie
    // between the source name and the module header this points to.
    const uint16_t moduleAt = file.U16(18, "program header");
    const uint8_t sourceBytes = file.U8(20, "program header");
    program.sourceName = file.String(21, sourceBytes, "source name");
    file.Need(0, moduleAt, "program header");
    uint64_t at = 21 + uint64_t{sourceBytes};
    bool hasInfo = false;
    while (at < moduleAt) {
        const uint16_t bytes = file.U16(at, "embedded file");
        if (at + 2 + bytes > moduleAt)
            throw ReadError("embedded file runs into the module");
        const Reader embedded = file.Slice(at + 2, bytes, "embedded file");
        if (LooksLikePic(embedded)) {
            if (!program.icon)
                program.icon = ReadPic(embedded);
        } else if (bytes == kOplInfoBytes && !hasInfo) {
            hasInfo = true;
            program.name = BaseName(ZeroTerminated(embedded.String(0, 14, "application information")));
        }
        at += 2 + uint64_t{bytes};
    }
    program.kind = hasInfo || program.icon ? SiboKind::OplApplication : SiboKind::OplModule;
    if (program.kind == SiboKind::OplApplication && program.name.empty())
        program.name = BaseName(program.sourceName);
    return program;
}

}  // namespace installers
