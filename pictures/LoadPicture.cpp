#include <algorithm>
#include <cctype>
#include <optional>

#include "base/Cp1251.h"
#include "base/ShellError.h"
#include "disc/DiscFiles.h"
#include "pictures/Decoders.h"
#include "pictures/Picture.h"
#include "pictures/PictureLimits.h"
#include "pictures/RasterPicture.h"

namespace pictures {

namespace {

// The text after the last dot of the path's final component, as written;
// nothing when that component has no dot.
std::optional<std::string> Extension(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return std::nullopt;
    return path.substr(dot + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "Unknown picture file extension (.%s)", the extension as the path writes it.
PictureError UnknownExtension(const std::string& extension)
{
    return PictureError("Unknown picture file extension (." + base::Cp1251ToUtf8(extension) + ")");
}

using Decoder = std::unique_ptr<Picture> (*)(std::vector<uint8_t>);

struct Kind {
    PictureKind kind;
    Decoder decode;
};

// A file beyond kMaxPictureFileBytes gets its kind's own error, as a decoder
// would give it.
PictureError TooBig(PictureKind kind)
{
    return kind == PictureKind::Jpeg ? JpegFileTooBig() : InvalidPicture(kind);
}

std::vector<uint8_t> ReadFile(const std::string& pathAsWritten, const disc::DiscFiles& files,
                              const std::filesystem::path& hostFile, PictureKind kind)
{
    std::vector<uint8_t> bytes;
    switch (files.Read(hostFile, kMaxPictureFileBytes, bytes)) {
    case disc::ReadOutcome::Read: return bytes;
    case disc::ReadOutcome::TooBig: throw TooBig(kind);
    case disc::ReadOutcome::CannotOpen: break;
    }
    throw base::CannotOpenFile(pathAsWritten);
}

}  // namespace

std::unique_ptr<Picture> LoadPicture(const std::string& pathAsWritten, const disc::DiscFile& file)
{
    const std::optional<std::string> extension = Extension(pathAsWritten);
    if (!extension || extension->empty())
        return std::make_unique<RasterPicture>(Image{});

    const std::string name = Lower(*extension);
    Kind kind{};
    if (name == "bmp")
        kind = {PictureKind::Bitmap, [](std::vector<uint8_t> file) { return DecodeBmp(file); }};
    else if (name == "ico")
        kind = {PictureKind::Icon, [](std::vector<uint8_t> file) { return DecodeIco(file); }};
    else if (name == "wmf" || name == "emf")
        kind = {PictureKind::Metafile, [](std::vector<uint8_t> file) { return DecodeMetafile(file); }};
    else if (name == "jpg" || name == "jpeg")
        kind = {PictureKind::Jpeg, [](std::vector<uint8_t> file) { return DecodeJpeg(std::move(file)); }};
    else
        throw UnknownExtension(*extension);

    return kind.decode(ReadFile(pathAsWritten, file.Files(), file.Host(), kind.kind));
}

}  // namespace pictures
