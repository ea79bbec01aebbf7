#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "pictures/Decoders.h"
#include "pictures/Picture.h"
#include "pictures/RasterPicture.h"

namespace pictures {

namespace {

// The text after the last dot of the path's final component, as written;
// nothing when that component has no dot.
std::optional<std::string> Extension(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return std::nullopt;
    return path.substr(dot + 1);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<uint8_t> ReadFile(const std::string& pathAsWritten, const std::filesystem::path& hostFile) {
    std::error_code error;
    if (std::filesystem::is_directory(hostFile, error)) throw PictureError("Cannot open file " + pathAsWritten);
    std::ifstream in(hostFile, std::ios::binary);
    if (!in) throw PictureError("Cannot open file " + pathAsWritten);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw PictureError("Cannot open file " + pathAsWritten);
    return bytes;
}

}  // namespace

std::unique_ptr<Picture> LoadPicture(const std::string& pathAsWritten, const std::filesystem::path& hostFile) {
    const std::optional<std::string> extension = Extension(pathAsWritten);
    if (!extension || extension->empty()) return std::make_unique<RasterPicture>(Image{});

    using Decoder = std::unique_ptr<Picture> (*)(std::vector<uint8_t>);
    const std::string kind = Lower(*extension);
    Decoder decode = nullptr;
    if (kind == "bmp")
        decode = [](std::vector<uint8_t> file) { return DecodeBmp(file); };
    else if (kind == "ico")
        decode = [](std::vector<uint8_t> file) { return DecodeIco(file); };
    else if (kind == "wmf")
        decode = [](std::vector<uint8_t> file) { return DecodeWmf(file); };
    else if (kind == "emf")
        decode = [](std::vector<uint8_t> file) { return DecodeEmf(file); };
    else if (kind == "jpg" || kind == "jpeg")
        decode = [](std::vector<uint8_t> file) { return DecodeJpeg(std::move(file)); };
    else
        throw PictureError("Unknown picture file extension (." + *extension + ")");

    return decode(ReadFile(pathAsWritten, hostFile));
}

}  // namespace pictures
