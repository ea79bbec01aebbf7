// The main window on a screen of twice the density: the pictures drawn at
// twice the size, keeping their size in logical pixels, and a grab of the
// window at scale 2 as sharp as one at scale 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "browsing/Layout.h"
#include "disc/DiscRoot.h"
#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "windows/Artwork.h"
#include "windows/Unit1.h"

namespace {

// Set in the child processes that the sharpness test starts: where the grab
// of the window goes.
constexpr const char* kGrabVariable = "DISCSHELL_TEST_GRAB_TO";

struct PictureCase {
    const char* file;
    browsing::layout::Rect place;
};

TEST(HiDpiTest, DoubleSizePictureKeepsItsLogicalSize)
{
    const PictureCase cases[] = {
        {"skin.bmp", browsing::layout::kSkin},
        {"title.bmp", browsing::layout::kTitlePicture},
        {"install.bmp", browsing::layout::kInstallButton},
        {"screenshot.bmp", browsing::layout::kScreenshotButton},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QPixmap normal = LoadArtwork(c.file, 1);
        const QPixmap large = LoadArtwork(c.file, 2);
        ASSERT_FALSE(normal.isNull());
        ASSERT_FALSE(large.isNull());
        EXPECT_EQ(normal.devicePixelRatio(), 1);
        EXPECT_EQ(normal.size(), QSize(c.place.width, c.place.height));
        EXPECT_EQ(large.devicePixelRatio(), 2);
        EXPECT_EQ(large.size(), QSize(2 * c.place.width, 2 * c.place.height));
        EXPECT_EQ(large.deviceIndependentSize(), QSizeF(c.place.width, c.place.height));
        // A ratio between 1 and 2 still gets the sharper picture.
        EXPECT_EQ(LoadArtwork(c.file, 1.5).devicePixelRatio(), 2);

        platform::PictureHotspot hotspot;
        hotspot.SetPicture(large);
        EXPECT_EQ(hotspot.size(), QSize(c.place.width, c.place.height));
    }
}

TEST(HiDpiTest, IconComesAt32And64Pixels)
{
    const QIcon icon = ArtworkIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
}

// The main window on the sample disc, grabbed at the scale this process runs
// at; the grab is saved when the sharpness test below asks for it.
TEST(HiDpiTest, GrabCoversTheWindowInDevicePixels)
{
    const std::filesystem::path root(SAMPLE_DISC_DIR);
    disc::DiscRoot disc = test_support::FolderDisc(root, root);
    FakeShell shell;
    QApplication::setApplicationName(QStringLiteral("Autorun"));
    TForm1 form(disc, shell, "https://www.example.com/");
    const QPixmap grab = form.grab();
    const qreal ratio = form.devicePixelRatio();
    EXPECT_EQ(grab.devicePixelRatio(), ratio);
    EXPECT_EQ(grab.size(), QSize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight) * ratio);
    EXPECT_EQ(form.fcImageForm1->Picture().devicePixelRatio(), ratio > 1 ? 2 : 1);
    const QString target = qEnvironmentVariable(kGrabVariable);
    if (!target.isEmpty()) {
        ASSERT_TRUE(grab.toImage().save(target, "PNG"));
    }
}

// A grab of the window made by a copy of this test program at a given scale.
QImage GrabAtScale(int scale, const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("window-%1.png").arg(scale));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.insert(QString::fromLatin1(kGrabVariable), file);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HiDpiTest.GrabCoversTheWindowInDevicePixels")});
    // Generous: the web engine is slow to start on a loaded machine.
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The device pixels of a grab at `scale` along a line of `length` logical
// pixels from (x, y) in the direction (dx, dy).
std::vector<QRgb> Scan(const QImage& grab, int scale, int x, int y, int dx, int dy, int length)
{
    std::vector<QRgb> pixels;
    for (int i = 0; i < length * scale; ++i)
        pixels.push_back(grab.pixel(x * scale + i * dx, y * scale + i * dy));
    return pixels;
}

// The largest change between two neighbouring device pixels: a hard edge
// keeps it, a blurred one spreads it over several pixels.
int LargestStep(const std::vector<QRgb>& pixels)
{
    int step = 0;
    for (std::size_t i = 1; i < pixels.size(); ++i)
        step = std::max(step, Distance(pixels[i - 1], pixels[i]));
    return step;
}

// The device pixels neither of the colour at the start of the scan nor of
// `ink`: the width of the anti-aliased edges crossed.
int EdgePixels(const std::vector<QRgb>& pixels, QRgb ink)
{
    constexpr int kTolerance = 3;
    const QRgb background = pixels.front();
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](QRgb p) {
        return Distance(p, background) > kTolerance && Distance(p, ink) > kTolerance;
    }));
}

struct HardEdge {
    const char* name;
    int x, y, dx, dy, length;  // a scan across the edge, in logical pixels
};

TEST(HiDpiTest, SkinEdgesAreAsSharpAtScale2AsAtScale1)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage one = GrabAtScale(1, dir);
    const QImage two = GrabAtScale(2, dir);
    ASSERT_EQ(one.size(), QSize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight));
    ASSERT_EQ(two.size(), one.size() * 2);

    // Edges on pixel boundaries: a step of full height between two device
    // pixels at either scale.
    const HardEdge hardEdges[] = {
        {"white rule under the header", 700, 60, 0, 1, 8},
        {"dark frame, left", 0, 300, 1, 0, 4},
        {"dark frame, top", 300, 0, 0, 1, 4},
        {"dark frame, right", 796, 300, 1, 0, 4},
    };
    for (const HardEdge& e : hardEdges) {
        SCOPED_TRACE(e.name);
        const int stepOne = LargestStep(Scan(one, 1, e.x, e.y, e.dx, e.dy, e.length));
        const int stepTwo = LargestStep(Scan(two, 2, e.x, e.y, e.dx, e.dy, e.length));
        EXPECT_GE(stepOne, 100);
        EXPECT_GE(stepTwo, stepOne - 4);
    }

    // Slanted, anti-aliased edges: the sides of the arrow head of the greyed
    // Install glyph on the right band. Each logical row at scale 1 and each
    // device row at scale 2 crosses both sides; the mean width of a side in
    // device pixels must not grow at scale 2.
    const QRgb ink = qRgb(186, 186, 190);
    const int left = browsing::layout::kInstallButton.left;
    const int width = browsing::layout::kInstallButton.width;
    const int firstRow = browsing::layout::kInstallButton.top + 27;
    constexpr int kRows = 7;
    int edgeOne = 0;
    int edgeTwo = 0;
    for (int row = 0; row < kRows; ++row) {
        edgeOne += EdgePixels(Scan(one, 1, left, firstRow + row, 1, 0, width), ink);
        for (int half = 0; half < 2; ++half) {
            std::vector<QRgb> pixels;
            for (int x = 0; x < 2 * width; ++x)
                pixels.push_back(two.pixel(2 * left + x, 2 * (firstRow + row) + half));
            edgeTwo += EdgePixels(pixels, ink);
        }
    }
    const double widthOne = edgeOne / (2.0 * kRows);
    const double widthTwo = edgeTwo / (4.0 * kRows);
    EXPECT_GE(widthOne, 0.5);
    EXPECT_LE(widthTwo, widthOne + 0.25) << "scale 1: " << widthOne << ", scale 2: " << widthTwo;
}

}  // namespace
