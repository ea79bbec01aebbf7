#include "pictures/MetafileDib.h"

#include <bit>
#include <cstdlib>
#include <optional>
#include <vector>

#include "pictures/MetafileBytes.h"

namespace pictures::mf {

namespace {

// Big enough for any screenshot, small enough that a hostile header cannot
// make us allocate gigabytes.
constexpr int64_t kMaxPixels = int64_t{1} << 24;

struct DibLayout {
    int32_t width = 0;
    int32_t height = 0;  // negative: top row first
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<uint32_t> palette;  // 0xAARRGGBB
    size_t tableEnd = 0;             // where a packed DIB's pixel rows start
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

std::optional<DibLayout> ReadLayout(const uint8_t* info, size_t infoSize) {
    RecordReader r(info, infoSize);
    DibLayout dib;
    const uint32_t headerSize = r.U32();
    size_t entrySize = 4;
    uint32_t colours = 0;
    if (headerSize == 12) {
        dib.width = r.U16();
        dib.height = r.U16();
        r.U16();  // planes
        dib.bitCount = r.U16();
        entrySize = 3;
        if (dib.bitCount <= 8) colours = 1u << dib.bitCount;
    } else if (headerSize >= 40) {
        dib.width = r.I32();
        dib.height = r.I32();
        r.U16();  // planes
        dib.bitCount = r.U16();
        dib.compression = r.U32();
        r.Skip(12);  // image size, resolution
        colours = r.U32();
        r.Seek(headerSize);
        if (dib.compression == kBiBitfields) {
            // Masks follow a 40-byte header; longer headers carry them inside.
            RecordReader masks(info, infoSize);
            masks.Seek(40);
            for (uint32_t& mask : dib.masks) mask = masks.U32();
            if (headerSize == 40) r.Skip(12);
        }
        if (colours == 0 && dib.bitCount <= 8) colours = 1u << dib.bitCount;
    } else {
        return std::nullopt;
    }
    if (dib.compression != kBiRgb && dib.compression != kBiBitfields) return std::nullopt;
    if (dib.compression == kBiBitfields && dib.bitCount != 16 && dib.bitCount != 32) return std::nullopt;
    if (colours > 256 || colours * entrySize > r.Remaining()) return std::nullopt;
    dib.palette.reserve(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* e = r.Bytes(entrySize);
        dib.palette.push_back(0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0]);
    }
    dib.tableEnd = r.Offset();
    return dib;
}

// One colour channel out of a bit-field pixel, scaled to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return static_cast<uint32_t>((uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
}

uint32_t FromMasks(uint32_t pixel, const uint32_t masks[3]) {
    return 0xFF000000u | Channel(pixel, masks[0]) << 16 | Channel(pixel, masks[1]) << 8 |
           Channel(pixel, masks[2]);
}

std::shared_ptr<const Image> DecodeRows(const DibLayout& dib, const uint8_t* bits, size_t bitsSize) {
    const int bpp = dib.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    if (dib.width <= 0 || dib.height == 0 || dib.height == INT32_MIN) return nullptr;
    const int64_t width = dib.width;
    const int64_t height = std::llabs(dib.height);
    if (width * height > kMaxPixels) return nullptr;
    const size_t stride = static_cast<size_t>((width * bpp + 31) / 32 * 4);
    if (bits == nullptr || stride * static_cast<size_t>(height) > bitsSize) return nullptr;

    uint32_t masks[3] = {dib.masks[0], dib.masks[1], dib.masks[2]};
    if (dib.compression == kBiRgb && bpp == 16) {
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
    }

    auto image = std::make_shared<Image>();
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.resize(static_cast<size_t>(width * height));
    const bool topDown = dib.height < 0;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* line = bits + stride * static_cast<size_t>(row);
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* out = image->pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb = 0xFF000000u;
            if (bpp <= 8) {
                const int64_t bit = x * bpp;
                const int shift = 8 - bpp - static_cast<int>(bit % 8);
                const uint32_t index = (line[bit / 8] >> shift) & ((1u << bpp) - 1);
                if (index < dib.palette.size()) argb = dib.palette[index];
            } else if (bpp == 16) {
                argb = FromMasks(static_cast<uint32_t>(line[x * 2] | line[x * 2 + 1] << 8), masks);
            } else if (bpp == 24) {
                const uint8_t* p = line + x * 3;
                argb |= uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            } else {
                const uint8_t* p = line + x * 4;
                const uint32_t value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                       uint32_t{p[3]} << 24;
                argb = dib.compression == kBiBitfields ? FromMasks(value, masks) : (0xFF000000u | (value & 0xFFFFFF));
            }
            out[x] = argb;
        }
    }
    return image;
}

}  // namespace

std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                       size_t bitsSize) {
    try {
        const std::optional<DibLayout> dib = ReadLayout(info, infoSize);
        if (!dib) return nullptr;
        return DecodeRows(*dib, bits, bitsSize);
    } catch (const ShortRecord&) {
        return nullptr;
    }
}

std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size) {
    try {
        const std::optional<DibLayout> dib = ReadLayout(data, size);
        if (!dib) return nullptr;
        return DecodeRows(*dib, data + dib->tableEnd, size - dib->tableEnd);
    } catch (const ShortRecord&) {
        return nullptr;
    }
}

}  // namespace pictures::mf
