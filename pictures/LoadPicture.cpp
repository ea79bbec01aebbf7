#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "pictures/Decoders.h"
#include "pictures/Picture.h"
#include "pictures/PictureLimits.h"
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

PictureError CannotOpen(const std::string& pathAsWritten) {
    return PictureError("Cannot open file " + pathAsWritten);
}

// Closes the descriptor on every way out.
class ReadOnlyFile {
public:
    // Non-blocking, so that a named pipe cannot stall the open; it is then
    // refused as not a regular file.
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_;
};

using Decoder = std::unique_ptr<Picture> (*)(std::vector<uint8_t>);
using Refusal = PictureError (*)();

struct Kind {
    Decoder decode;
    Refusal tooBig;  // the kind's own error for a file beyond kMaxPictureFileBytes
};

// Reads a regular file whole; a file beyond the size limit is refused (before
// reading, and again while reading, since it may grow in between).
std::vector<uint8_t> ReadFile(const std::string& pathAsWritten, const std::filesystem::path& hostFile,
                              const Kind& kind) {
    ReadOnlyFile file(hostFile);
    struct stat info {};
    if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode)) throw CannotOpen(pathAsWritten);
    if (static_cast<uint64_t>(info.st_size) > kMaxPictureFileBytes) throw kind.tooBig();
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        uint8_t probe = 0;
        const bool full = filled == bytes.size();
        // Once the expected bytes are in, one more read tells the end of the
        // file from a file that grew.
        const ssize_t got = full ? ::read(file.Fd(), &probe, 1)
                                 : ::read(file.Fd(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw CannotOpen(pathAsWritten);
        }
        if (full) {
            if (bytes.size() >= kMaxPictureFileBytes) throw kind.tooBig();
            bytes.resize(std::min<uint64_t>(std::max<uint64_t>(bytes.size() * 2, 65536), kMaxPictureFileBytes));
            bytes[filled] = probe;
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::unique_ptr<Picture> LoadPicture(const std::string& pathAsWritten, const std::filesystem::path& hostFile) {
    const std::optional<std::string> extension = Extension(pathAsWritten);
    if (!extension || extension->empty()) return std::make_unique<RasterPicture>(Image{});

    const std::string name = Lower(*extension);
    Kind kind{};
    if (name == "bmp")
        kind = {[](std::vector<uint8_t> file) { return DecodeBmp(file); },
                [] { return PictureError("Bitmap image is not valid"); }};
    else if (name == "ico")
        kind = {[](std::vector<uint8_t> file) { return DecodeIco(file); },
                [] { return PictureError("Icon image is not valid"); }};
    else if (name == "wmf")
        kind = {[](std::vector<uint8_t> file) { return DecodeWmf(file); },
                [] { return PictureError("Metafile is not valid"); }};
    else if (name == "emf")
        kind = {[](std::vector<uint8_t> file) { return DecodeEmf(file); },
                [] { return PictureError("Metafile is not valid"); }};
    else if (name == "jpg" || name == "jpeg")
        kind = {[](std::vector<uint8_t> file) { return DecodeJpeg(std::move(file)); }, JpegFileTooBig};
    else
        throw PictureError("Unknown picture file extension (." + *extension + ")");

    return kind.decode(ReadFile(pathAsWritten, hostFile, kind));
}

}  // namespace pictures
