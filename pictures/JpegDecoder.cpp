// JPEG pictures through libjpeg: the header is read at load, the pixels on the
// first draw. Any libjpeg failure becomes "JPEG error #<libjpeg message code>".

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it, and must come before
// jerror.h, whose list of codes depends on its configuration.
#include <jpeglib.h>
#include <jerror.h>

#include "pictures/Decoders.h"
#include "pictures/PictureLimits.h"

namespace pictures {
namespace {

// Ceiling for libjpeg's own big buffers (progressive files keep every
// coefficient of the image).
constexpr long kMaxLibjpegMemory = 512L * 1024 * 1024;
// A real progressive file has about ten scans; thousands of tiny scans would
// only make decoding crawl.
constexpr int kMaxScans = 1000;

// libjpeg hands the error manager back to us, so it comes first.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Everything libjpeg touches lives here, outside the frame that calls setjmp,
// so nothing there changes between setjmp and longjmp.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    jpeg_progress_mgr progress;
    JDIMENSION width;
    JDIMENSION height;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// Warnings that mean compressed data is missing or damaged; libjpeg would
// carry on and fill the rest with grey, we report the damage instead.
// Harmless ones (stray bytes before a marker, odd JFIF version) are ignored.
bool IsDamage(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: return true;
    default: return false;
    }
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && IsDamage(cinfo->err->msg_code))
        JumpOut(cinfo);
}

void OutputNothing(j_common_ptr) {}

void LimitScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

void PrepareSession(Session& s)
{
    std::memset(&s, 0, sizeof s);
    s.cinfo.err = jpeg_std_error(&s.trap.manager);
    s.trap.manager.error_exit = JumpOut;
    s.trap.manager.emit_message = EmitMessage;
    s.trap.manager.output_message = OutputNothing;
    s.progress.progress_monitor = LimitScans;
}

// Reads the header; refuses sizes we would not hold in memory.
void ReadHeader(Session& s, const std::vector<uint8_t>& file)
{
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    // JPEG allows 65500 x 65500; we refuse far less rather than risk
    // gigabytes for one picture.
    if (!WithinPictureLimits(s.cinfo.image_width, s.cinfo.image_height))
        ERREXIT1(&s.cinfo, JERR_IMAGE_TOO_BIG, static_cast<unsigned>(kMaxPictureSide));
    s.width = s.cinfo.image_width;
    s.height = s.cinfo.image_height;
}

// Returns 0, or the libjpeg message code that stopped it. No C++ object with
// a destructor may be created in here: longjmp would skip it.
int RunHeader(Session& s, const std::vector<uint8_t>& file)
{
    if (setjmp(s.trap.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return s.trap.manager.msg_code;
    }
    ReadHeader(s, file);
    jpeg_destroy_decompress(&s.cinfo);
    return 0;
}

// CMYK as inks over white. Adobe's files store each ink inverted (255 = none).
uint32_t FromCmyk(const JSAMPLE* p, bool inverted)
{
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return OpaqueRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

void ConvertRow(const jpeg_decompress_struct& cinfo, const JSAMPLE* in, uint32_t* out)
{
    const JDIMENSION width = cinfo.output_width;
    switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE:
        for (JDIMENSION x = 0; x < width; ++x)
            out[x] = OpaqueRgb(in[x], in[x], in[x]);
        break;
    case JCS_CMYK:
        for (JDIMENSION x = 0; x < width; ++x)
            out[x] = FromCmyk(in + 4 * x, cinfo.saw_Adobe_marker);
        break;
    default:
        for (JDIMENSION x = 0; x < width; ++x)
            out[x] = OpaqueRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
        break;
    }
}

// Decodes into `image`, already sized from the header. The picture is whole
// once its last row is out, so what follows it in the file is not read.
void Decompress(Session& s, const std::vector<uint8_t>& file, Image& image)
{
    ReadHeader(s, file);
    switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: s.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: s.cinfo.out_color_space = JCS_CMYK; break;
    default: s.cinfo.out_color_space = JCS_RGB; break;
    }
    jpeg_start_decompress(&s.cinfo);
    if (static_cast<int>(s.cinfo.output_width) != image.width ||
        static_cast<int>(s.cinfo.output_height) != image.height)
        ERREXIT(&s.cinfo, JERR_NOTIMPL);  // no scaling is asked for, so never
    JSAMPARRAY row = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                  s.cinfo.output_width * s.cinfo.output_components, 1);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const JDIMENSION y = s.cinfo.output_scanline;
        if (jpeg_read_scanlines(&s.cinfo, row, 1) != 1)
            ERREXIT(&s.cinfo, JERR_INPUT_EOF);  // cannot happen with a memory source
        ConvertRow(s.cinfo, row[0], image.pixels.data() + static_cast<size_t>(y) * image.width);
    }
}

int RunDecompress(Session& s, const std::vector<uint8_t>& file, Image& image)
{
    if (setjmp(s.trap.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return s.trap.manager.msg_code;
    }
    Decompress(s, file, image);
    jpeg_destroy_decompress(&s.cinfo);
    return 0;
}

PictureError JpegError(int code)
{
    return InvalidPicture(PictureKind::Jpeg, code);
}

class JpegPicture : public Picture {
public:
    explicit JpegPicture(std::vector<uint8_t> file) : file_(std::move(file))
    {
        Session s;
        PrepareSession(s);
        if (const int code = RunHeader(s, file_))
            throw JpegError(code);
        width_ = static_cast<int>(s.width);
        height_ = static_cast<int>(s.height);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Decodes once; a failure is kept and thrown again on every later call.
    const Image* Pixels() override
    {
        if (error_)
            throw JpegError(*error_);
        if (!decoded_) {
            Image image;
            image.width = width_;
            image.height = height_;
            image.pixels.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
            Session s;
            PrepareSession(s);
            if (const int code = RunDecompress(s, file_, image)) {
                error_ = code;
                throw JpegError(code);
            }
            image_ = std::move(image);
            decoded_ = true;
            file_ = {};
        }
        return &image_;
    }

private:
    std::vector<uint8_t> file_;
    int width_ = 0;
    int height_ = 0;
    bool decoded_ = false;
    std::optional<int> error_;
    Image image_;
};

}  // namespace

PictureError JpegFileTooBig()
{
    return JpegError(JERR_OUT_OF_MEMORY);
}

std::unique_ptr<Picture> DecodeJpeg(std::vector<uint8_t> file)
{
    return std::make_unique<JpegPicture>(std::move(file));
}

}  // namespace pictures
