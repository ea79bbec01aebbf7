// PNG files as the catalogue export writes icons: read back by the same
// decoder the icons are read with, every pixel and its straight alpha kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures/PngImage.h"

using namespace pictures;

namespace {

Image Pattern(int width, int height)
{
    Image image{width, height, {}};
    const uint32_t alphas[] = {0x00, 0x01, 0x80, 0xFE, 0xFF};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = alphas[(x + 2 * y) % 5];
            // Colour under every alpha, even none: straight alpha keeps it.
            image.pixels.push_back(alpha << 24 | static_cast<uint32_t>(x * 37 % 256) << 16 |
                                   static_cast<uint32_t>(y * 91 % 256) << 8 |
                                   static_cast<uint32_t>((x ^ y) * 13 % 256));
        }
    }
    return image;
}

TEST(PngEncodeTest, RoundTripsThroughTheDecoderWithAlpha)
{
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 1}, {1, 7}, {16, 16}, {48, 48}, {101, 3}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const Image image = Pattern(size.width, size.height);
        const std::vector<uint8_t> png = EncodePng(image);
        ASSERT_FALSE(png.empty());
        const base::ByteReader data(png);
        ASSERT_TRUE(IsPng(data));
        const std::optional<PngHeader> header = ReadPngHeader(data);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, size.width);
        EXPECT_EQ(header->height, size.height);
        EXPECT_EQ(header->bitCount, 32);  // 8-bit RGBA
        const Image decoded = DecodePngImage(data);
        EXPECT_EQ(decoded.width, image.width);
        EXPECT_EQ(decoded.height, image.height);
        EXPECT_EQ(decoded.pixels, image.pixels);
    }
}

TEST(PngEncodeTest, AnImageWithoutPixelsGivesNoFile)
{
    EXPECT_TRUE(EncodePng(Image{}).empty());
    EXPECT_TRUE(EncodePng(Image{0, 5, {}}).empty());
    // Pixels that do not fill the size are never read past their end.
    EXPECT_TRUE(EncodePng(Image{4, 4, std::vector<uint32_t>(15, 0xFF000000)}).empty());
}

}  // namespace
