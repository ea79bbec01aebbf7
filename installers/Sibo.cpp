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

bool StartsWith(const base::ByteReader& file, const char* magic, size_t bytes)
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

bool LooksLikePic(const base::ByteReader& file)
{
    return StartsWith(file, kPicMagic, 4);
}

Pic ReadPic(const base::ByteReader& file)
{
    if (!LooksLikePic(file))
        throw base::ReadError("not a SIBO picture");
    base::ByteCursor header(file.Named("picture header"), 6);
    const uint16_t count = header.U16();
    base::CheckCount(count, kMaxPicPlanes, "bitmaps");
    // Each bitmap's entry: its width and height, and its rows' place,
    // counted from the entry's end.
    const uint64_t listAt = header.Offset();
    base::ByteCursor list(header.Take(uint64_t{count} * 12, "bitmap list"));
    Pic pic;
    for (uint32_t i = 0; i < count; ++i) {
        PicPlane plane;
        list.Skip(2);
        plane.width = list.U16();
        plane.height = list.U16();
        list.Skip(2);
        const uint32_t rowsAt = list.U32();
        if (static_cast<uint64_t>(plane.width) > kMaxPicSide || static_cast<uint64_t>(plane.height) > kMaxPicSide)
            throw base::ReadError("picture bitmap is too big");
        // Rows are whole 16-bit words.
        const uint64_t rowBytes = (static_cast<uint64_t>(plane.width) + 15) / 16 * 2;
        const base::ByteReader rows =
            file.Slice(listAt + list.Offset() + rowsAt, rowBytes * plane.height, "picture bitmap");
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
            image.pixels[static_cast<size_t>(y) * image.width + x] = pictures::OpaqueRgb(level, level, level);
        }
    }
    return image;
}

bool LooksLikeSiboProgram(const base::ByteReader& file)
{
    return StartsWith(file, kOplMagic, kMagicBytes) || StartsWith(file, kImageMagic, kMagicBytes);
}

SiboProgram ReadSiboProgram(const base::ByteReader& file)
{
    SiboProgram program;
    if (StartsWith(file, kImageMagic, kMagicBytes)) {
        // A native image: recognised; its own resources are not read.
        program.kind = SiboKind::NativeApplication;
        return program;
    }
    if (!StartsWith(file, kOplMagic, kMagicBytes))
        throw base::ReadError("not a SIBO program");
    // The embedded files (the icon, the application information) lie
    // between the source name and the module header this points to.
    base::ByteCursor header(file.Named("program header"), 18);
    const uint16_t moduleAt = header.U16();
    const uint8_t sourceBytes = header.U8();
    base::ByteCursor at = header.Named("source name");
    program.sourceName = at.String(sourceBytes);
    file.Named("program header").Need(0, moduleAt);
    at = at.Named("embedded file");
    bool hasInfo = false;
    while (at.Offset() < moduleAt) {
        const uint16_t bytes = at.U16();
        if (at.Offset() + bytes > moduleAt)
            throw base::ReadError("embedded file runs into the module");
        const base::ByteReader embedded = at.Take(bytes);
        if (LooksLikePic(embedded)) {
            if (!program.icon)
                program.icon = ReadPic(embedded);
        } else if (bytes == kOplInfoBytes && !hasInfo) {
            hasInfo = true;
            program.name = BaseName(ZeroTerminated(embedded.Named("application information").String(0, 14)));
        }
    }
    program.kind = hasInfo || program.icon ? SiboKind::OplApplication : SiboKind::OplModule;
    if (program.kind == SiboKind::OplApplication && program.name.empty())
        program.name = BaseName(program.sourceName);
    return program;
}

}  // namespace installers
