// The artwork files: sizes and depths, the window region stored beside the
// skin, the glyphs under the hotspots and the two button pictures over them.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include "browsing/Layout.h"
#include "platform/RegionData.h"
#include "windows/Unit1.h"

#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const QString kAssets = QStringLiteral(SAMPLE_DISC_DIR "/../assets/");

QByteArray ReadAsset(const char* name)
{
    QFile file(kAssets + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage LoadAsset(const char* name)
{
    return QImage(kAssets + QString::fromLatin1(name)).convertToFormat(QImage::Format_RGB32);
}

std::uint32_t U32(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

std::int32_t I32(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

std::uint16_t U16(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// The region of every pixel not of the transparent colour: the runs of each
// row, with vertically adjacent rows of identical runs merged into one band.
std::vector<Rect> OpaqueRegion(const QImage& image, QRgb transparent)
{
    std::vector<std::vector<std::pair<int, int>>> rows(image.height());
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            if (image.pixel(x, y) == transparent) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && image.pixel(x, y) != transparent)
                ++x;
            rows[y].emplace_back(start, x);
        }
    }
    std::vector<Rect> rects;
    for (int y = 0; y < image.height();) {
        int end = y + 1;
        while (end < image.height() && rows[end] == rows[y])
            ++end;
        for (const auto& [left, right] : rows[y])
            rects.push_back({left, y, right, end});
        y = end;
    }
    return rects;
}

TEST(ArtworkTest, SkinIs800x600AndItsBottomLeftColourOccursNowhereElse)
{
    const QImage skin = LoadAsset("skin.bmp");
    ASSERT_EQ(skin.size(), QSize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight));
    const QRgb transparent = skin.pixel(0, 599);
    int count = 0;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            count += skin.pixel(x, y) == transparent ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST(ArtworkTest, StoredRegionIsTheSkinLessItsTransparentColour)
{
    const QByteArray rgn = ReadAsset("skin.rgn");
    ASSERT_GE(rgn.size(), 4 + 32);
    const std::uint32_t size = U32(rgn, 0);
    ASSERT_EQ(size + 4, static_cast<std::uint32_t>(rgn.size()));
    EXPECT_EQ(U32(rgn, 4), 32u);  // header size
    EXPECT_EQ(U32(rgn, 8), 1u);   // rectangles
    const std::uint32_t count = U32(rgn, 12);
    EXPECT_EQ(U32(rgn, 16), 16 * count);
    ASSERT_EQ(size, 32 + 16 * count);

    std::vector<Rect> stored;
    for (std::uint32_t i = 0; i < count; ++i) {
        const qsizetype at = 4 + 32 + 16 * i;
        stored.push_back({I32(rgn, at), I32(rgn, at + 4), I32(rgn, at + 8), I32(rgn, at + 12)});
    }
    const Rect bounds{I32(rgn, 20), I32(rgn, 24), I32(rgn, 28), I32(rgn, 32)};

    const QImage skin = LoadAsset("skin.bmp");
    ASSERT_FALSE(skin.isNull());
    EXPECT_EQ(stored, OpaqueRegion(skin, skin.pixel(0, 599)));
    const std::vector<Rect> expected{{0, 0, 800, 599}, {1, 599, 800, 600}};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(bounds, (Rect{0, 0, 800, 600}));

    // And the window's own reader takes it as it is.
    const platform::RegionShape shape = platform::ParseRegionData(std::string_view(rgn.constData(), rgn.size()));
    EXPECT_EQ(shape.bounds, (platform::RegionRect{0, 0, 800, 600}));
    ASSERT_EQ(shape.rects.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Rect r{shape.rects[i].left, shape.rects[i].top, shape.rects[i].right, shape.rects[i].bottom};
        EXPECT_EQ(r, stored[i]);
    }
}

struct BitmapCase {
    const char* file;
    int width, height;
};

void PrintTo(const BitmapCase& c, std::ostream* os)
{
    *os << c.file;
}

TEST(ArtworkTest, BitmapsAre24BitOfTheirSize)
{
    const BitmapCase cases[] = {
        {"skin.bmp", browsing::layout::kSkin.width, browsing::layout::kSkin.height},
        {"title.bmp", browsing::layout::kTitlePicture.width, browsing::layout::kTitlePicture.height},
        {"install.bmp", browsing::layout::kInstallButton.width, browsing::layout::kInstallButton.height},
        {"screenshot.bmp", browsing::layout::kScreenshotButton.width, browsing::layout::kScreenshotButton.height},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const QByteArray bytes = ReadAsset(c.file);
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(I32(bytes, 18), c.width);
        EXPECT_EQ(I32(bytes, 22), c.height);
        EXPECT_EQ(U16(bytes, 28), 24);
        EXPECT_EQ(LoadAsset(c.file).size(), QSize(c.width, c.height));
    }
}

TEST(ArtworkTest, IconIs32x32With16ColoursAndAnAndMask)
{
    const QByteArray ico = ReadAsset("icon.ico");
    ASSERT_GE(ico.size(), 6 + 16 + 40);
    EXPECT_EQ(U16(ico, 0), 0);
    EXPECT_EQ(U16(ico, 2), 1);  // icon, not cursor
    ASSERT_EQ(U16(ico, 4), 1);
    EXPECT_EQ(static_cast<unsigned char>(ico[6]), 32);
    EXPECT_EQ(static_cast<unsigned char>(ico[7]), 32);
    EXPECT_EQ(static_cast<unsigned char>(ico[8]), 16);
    const std::uint32_t length = U32(ico, 14);
    const std::uint32_t offset = U32(ico, 18);
    ASSERT_EQ(offset + length, static_cast<std::uint32_t>(ico.size()));

    EXPECT_EQ(U32(ico, offset), 40u);
    EXPECT_EQ(I32(ico, offset + 4), 32);
    EXPECT_EQ(I32(ico, offset + 8), 64);  // colour bits and AND mask
    EXPECT_EQ(U16(ico, offset + 14), 4);
    // Header, 16 palette entries, 4-bit pixels, 1-bit mask.
    EXPECT_EQ(length, 40u + 16 * 4 + 32 * 16 + 32 * 4);

    EXPECT_EQ(QImage(kAssets + "icon.ico").size(), QSize(32, 32));
}

// Every glyph lies inside its hotspot: its ink shows within the hotspot and
// nowhere in a margin around it.
struct GlyphCase {
    const char* hotspot;
    QRect rect;
    QRgb ink;
};

void PrintTo(const GlyphCase& c, std::ostream* os)
{
    *os << c.hotspot;
}

TEST(ArtworkTest, SkinGlyphsLieInsideTheirHotspots)
{
    const GlyphCase cases[] = {
        {"Exit", ToQRect(browsing::layout::kExitButton), qRgb(255, 232, 64)},
        {"Programs", ToQRect(browsing::layout::kProgramsButton), qRgb(255, 255, 255)},
        {"Articles", ToQRect(browsing::layout::kArticlesButton), qRgb(255, 255, 255)},
        {"About", ToQRect(browsing::layout::kAboutButton), qRgb(96, 96, 100)},
        {"Web address", ToQRect(browsing::layout::kWebLink), qRgb(104, 52, 0)},
        {"Install", ToQRect(browsing::layout::kInstallButton), qRgb(186, 186, 190)},
        {"Screenshot", ToQRect(browsing::layout::kScreenshotButton), qRgb(186, 186, 190)},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const QImage skin = LoadAsset("skin.bmp");
        ASSERT_FALSE(skin.isNull());
        const QRect margin = c.rect.adjusted(-6, -6, 6, 6);
        int inside = 0;
        int outside = 0;
        for (int y = margin.top(); y <= margin.bottom(); ++y) {
            for (int x = margin.left(); x <= margin.right(); ++x) {
                if ((skin.pixel(x, y) & 0xffffff) != (c.ink & 0xffffff))
                    continue;
                (c.rect.contains(x, y) ? inside : outside) += 1;
            }
        }
        EXPECT_GE(inside, 20) << c.hotspot;
        EXPECT_EQ(outside, 0) << c.hotspot;
    }
}

// The button pictures are the greyed glyphs beneath them drawn darker: each
// pixel equals the skin's or is darker, never lighter, and the glyph's pixels
// are all darker.
struct ButtonCase {
    const char* file;
    QPoint place;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.file;
}

TEST(ArtworkTest, ButtonPicturesAreDarkerCopiesOfTheGlyphsBeneath)
{
    const ButtonCase cases[] = {
        {"install.bmp", ToQRect(browsing::layout::kInstallButton).topLeft()},
        {"screenshot.bmp", ToQRect(browsing::layout::kScreenshotButton).topLeft()},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const QImage skin = LoadAsset("skin.bmp");
        const QImage button = LoadAsset(c.file);
        ASSERT_FALSE(skin.isNull());
        ASSERT_FALSE(button.isNull());
        const QRgb background = skin.pixel(c.place + QPoint(1, 1));
        int same = 0;
        int darker = 0;
        for (int y = 0; y < button.height(); ++y) {
            for (int x = 0; x < button.width(); ++x) {
                const QRgb under = skin.pixel(c.place + QPoint(x, y));
                const QRgb over = button.pixel(x, y);
                if (under == over) {
                    ++same;
                    EXPECT_EQ(under, background) << c.file << " at " << x << "," << y << ": glyph not darkened";
                } else {
                    ++darker;
                    EXPECT_LT(qGray(over), qGray(under)) << c.file << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(same, 0) << c.file;
        EXPECT_GT(darker, button.width() * button.height() / 10) << c.file;
    }
}

}  // namespace
