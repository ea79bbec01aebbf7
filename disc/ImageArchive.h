#pragma once

#include <archive.h>
#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace disc {

// What the parts of a disc image's reading share (disc/DiscImage.h):
// the image file, held open, and the archive reader over it.

constexpr std::size_t kImageReadBlock = 64 * 1024;

// The image, open read-only for as long as its view lives.
class ImageFile {
public:
    explicit ImageFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // False when the file cannot be opened or its size told.
    bool Open();

    const std::filesystem::path& Path() const { return path_; }
    int Descriptor() const { return fd_; }
    uint64_t Bytes() const { return bytes_; }
    // True when the path names another file than the one opened; false when
    // it names the same one or nothing at all.
    bool Replaced() const;

private:
    const std::filesystem::path path_;
    int fd_ = -1;
    uint64_t bytes_ = 0;
};

// libarchive converts names through the calling thread's locale; the
// program's may be plain "C", which spells no Cyrillic. UTF-8 is asked for
// while it works, whatever the rest of the program uses.
class Utf8Locale {
public:
    Utf8Locale()
    {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        previous_ = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    }
    ~Utf8Locale()
    {
        if (previous_)
            uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_;
};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveCloser>;

// The open image read from its start, through a descriptor of its own on
// the same open file (never its path again); nothing, with `error` set, when
// the reader refuses it.
Archive OpenArchive(const ImageFile& image, std::string& error);

}  // namespace disc
