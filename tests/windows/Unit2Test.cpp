// The screenshot window: caption, picture loading and sizing, drawing, and
// its modal showing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QTest>

#include "browsing/Layout.h"
#include "browsing/ScreenshotPicture.h"
#include "disc/DiscRoot.h"
#include "pictures/Picture.h"
#include "platform/Application.h"
#include "support/DiscRoots.h"
#include "support/MetafileBuilders.h"
#include "support/ModalWindows.h"
#include "support/PictureTestFiles.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "windows/ScreenshotImage.h"
#include "windows/Unit2.h"

namespace {

constexpr uint32_t kShotColour = 0x336699;
constexpr int kStartSize = browsing::layout::kScreenshotWindowStartSize;
const QPoint kStartPlace(browsing::layout::kScreenshotWindowStart.left, browsing::layout::kScreenshotWindowStart.top);

class Unit2Test : public testing::Test {
protected:
    Unit2Test() : root_(test_support::FolderDisc(disc_.Root(), disc_.CurrentDir())) {}

    void SetUp() override
    {
        platform::SetApplicationTitle("Autorun");
        disc_.Write("\\images\\shot.bmp", picture_tests::SolidBmp(40, 30, kShotColour));
        disc_.CopyTestPicture("bmp/good/rgb24.bmp", "\\images\\rgb24.bmp");
    }

    // A fresh screenshot window, as the program makes it.
    void NewForm() { form_ = std::make_unique<TForm2>(); }

    // Decodes a screenshot of the disc and shows it, as choosing a program does.
    void Load(const std::string& discPath) { form_->ShowPicture(browsing::DecodeScreenshot(root_, discPath)); }

    // Loads the 40 x 30 bitmap and lets the window hug it, as choosing a program does.
    void LoadShot()
    {
        Load("\\images\\shot.bmp");
        form_->SetClientHeight(form_->ImageHeight());
        form_->SetClientWidth(form_->ImageWidth());
    }

    QSize ImageSize() const { return QSize(form_->ImageWidth(), form_->ImageHeight()); }

    // Shows the window modally; once it is up, runs `whileOpen` and closes it.
    void ShowModalAndClose(const std::function<void()>& whileOpen)
    {
        EXPECT_TRUE(test_support::WhileShownModal(
            *form_, [&] { form_->ShowModal(); }, whileOpen))
            << "the window returned without having been seen open";
    }

    QColor PixelOnScreen(const QPoint& at) { return form_->grab().toImage().pixelColor(at); }

    TempDisc disc_;
    disc::DiscRoot root_;
    std::unique_ptr<TForm2> form_ = std::make_unique<TForm2>();
};

TEST_F(Unit2Test, StartsAsDesigned)
{
    EXPECT_TRUE(form_->isHidden());
    EXPECT_EQ(form_->size(), QSize(kStartSize, kStartSize));
    EXPECT_EQ(form_->pos(), kStartPlace);
    EXPECT_EQ(form_->Image1->geometry(), QRect(0, 0, kStartSize, kStartSize));
    EXPECT_EQ(ImageSize(), QSize(kStartSize, kStartSize));
    EXPECT_TRUE(form_->windowTitle().isEmpty());
    EXPECT_EQ(form_->Image1->Picture(), nullptr);
}

TEST_F(Unit2Test, HasAFixedBorderWithCloseBoxAndSystemMenuOnly)
{
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    LoadShot();
    EXPECT_EQ(form_->minimumSize(), QSize(40, 30));
    EXPECT_EQ(form_->maximumSize(), QSize(40, 30));
}

TEST_F(Unit2Test, BackgroundIsTheButtonFaceColour)
{
    EXPECT_EQ(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
    EXPECT_EQ(PixelOnScreen(QPoint(50, 50)), form_->palette().color(QPalette::Button));
}

struct CaptionCase {
    std::string bytes;
    QString shown;
};

TEST_F(Unit2Test, CaptionShowsTheNameAsWindows1251)
{
    const CaptionCase cases[] = {
        {"Agenda Plus 2.1", "Agenda Plus 2.1"},
        {"\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 1", QString::fromUtf8("Программа 1")},
        {"\xA8\xEB\xEA\xE0 \xB9"
         "5",
         QString::fromUtf8("Ёлка №5")},
        {"", ""},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        NewForm();
        form_->SetCaption(c.bytes);
        EXPECT_EQ(form_->windowTitle(), c.shown);
    }
}

struct LoadCase {
    std::string testFile;
    std::string discPath;
    QSize size;
};

TEST_F(Unit2Test, ImageTakesThePicturesSize)
{
    const LoadCase cases[] = {
        {"bmp/good/rgb24.bmp", "\\images\\a.bmp", QSize(127, 64)},
        {"bmp/good/pal8.bmp", "\\images\\b.BMP", QSize(127, 64)},
        {"jpeg/hopper.jpg", "\\images\\c.jpg", QSize(128, 128)},
        {"jpeg/testorig.jpg", "\\images\\d.JPG", QSize(227, 149)},
        {"jpeg/testimgint.jpg", "\\Coll\\Old\\screen\\e.Jpeg", QSize(227, 149)},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.discPath);
        NewForm();
        disc_.CopyTestPicture(c.testFile, c.discPath);
        Load(c.discPath);
        ASSERT_NE(form_->Image1->Picture(), nullptr);
        EXPECT_EQ(ImageSize(), c.size);
        EXPECT_EQ(form_->Image1->pos(), QPoint(0, 0));
        // The window itself follows only when told to.
        EXPECT_EQ(form_->size(), QSize(kStartSize, kStartSize));
        form_->SetClientHeight(form_->ImageHeight());
        EXPECT_EQ(form_->size(), QSize(kStartSize, c.size.height()));
        form_->SetClientWidth(form_->ImageWidth());
        EXPECT_EQ(form_->size(), c.size);
    }
}

TEST_F(Unit2Test, FindsTheFileWithoutRegardToCase)
{
    Load("\\IMAGES\\Shot.BMP");
    EXPECT_EQ(ImageSize(), QSize(40, 30));
}

TEST_F(Unit2Test, EmptyPictureReplacesThePictureButKeepsTheSize)
{
    const std::string cases[] = {
        "\\images\\noext",
        "\\images\\ends.",
        "\\images.d\\shot",
        "\\images\\empty.bmp",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        NewForm();
        disc_.Write("\\images\\empty.bmp", "");
        LoadShot();
        const pictures::Picture* before = form_->Image1->Picture();

        Load(c);

        ASSERT_NE(form_->Image1->Picture(), nullptr);
        EXPECT_NE(form_->Image1->Picture(), before);
        EXPECT_TRUE(form_->Image1->Picture()->Empty());
        EXPECT_EQ(ImageSize(), QSize(40, 30));
        // Only the background shows where the old picture was.
        EXPECT_EQ(PixelOnScreen(QPoint(5, 5)), form_->palette().color(QPalette::Button));
    }
}

struct FailureCase {
    std::string discPath;
    std::string contents;  // written unless empty
    std::string message;
};

TEST_F(Unit2Test, FailedLoadKeepsThePreviousPictureAndSizeAndThrows)
{
    const FailureCase cases[] = {
        {"\\images\\shot.gif", "GIF89a", "Unknown picture file extension (.gif)"},
        {"\\images\\shot.Gif", "", "Unknown picture file extension (.Gif)"},
        {"\\images\\missing.bmp", "", "Cannot open file \\images\\missing.bmp"},
        {"\\nowhere\\x.JPG", "", "Cannot open file \\nowhere\\x.JPG"},
        {"\\images\\short.bmp", "BM\x01\x02", "Stream read error"},
        {"\\images\\junk.bmp", std::string(64, 'x'), "Bitmap image is not valid"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.discPath);
        NewForm();
        if (!c.contents.empty())
            disc_.Write(c.discPath, c.contents);
        LoadShot();
        const pictures::Picture* before = form_->Image1->Picture();

        try {
            Load(c.discPath);
            ADD_FAILURE() << "no error for " << c.discPath;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }

        EXPECT_EQ(form_->Image1->Picture(), before);
        EXPECT_EQ(ImageSize(), QSize(40, 30));
        EXPECT_EQ(form_->size(), QSize(40, 30));
        EXPECT_EQ(PixelOnScreen(QPoint(5, 5)), QColor(QRgb(kShotColour)));
    }
}

TEST_F(Unit2Test, DrawsThePictureUnscaledFromTheCorner)
{
    LoadShot();
    const QImage shown = form_->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 29), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(shown.pixelColor(at), QColor(QRgb(kShotColour))) << at.x() << "," << at.y();
}

TEST_F(Unit2Test, DrawsAJpegsPixels)
{
    disc_.CopyTestPicture("jpeg/hopper.jpg", "\\images\\h.jpg");
    Load("\\images\\h.jpg");
    form_->SetClientHeight(form_->ImageHeight());
    form_->SetClientWidth(form_->ImageWidth());
    const QImage shown = form_->grab().toImage();
    const QColor background = form_->palette().color(QPalette::Button);
    int differing = 0;
    for (int y = 0; y < 128; y += 8)
        for (int x = 0; x < 128; x += 8)
            differing += shown.pixelColor(x, y) != background;
    EXPECT_GT(differing, 200);  // of 256 samples: a photograph, not the bare background
}

TEST_F(Unit2Test, ClosingOnlyHidesAndKeepsEverything)
{
    form_->SetCaption("Agenda");
    LoadShot();
    form_->SetLeft(100);
    form_->SetTop(70);
    const pictures::Picture* picture = form_->Image1->Picture();

    for (int showing = 0; showing < 2; ++showing) {
        ShowModalAndClose([&] {
            EXPECT_TRUE(form_->isModal());
            EXPECT_EQ(form_->size(), QSize(40, 30));
            EXPECT_EQ(form_->frameGeometry().topLeft(), QPoint(100, 70));
        });
        EXPECT_TRUE(form_->isHidden());
        EXPECT_EQ(form_->windowTitle(), "Agenda");
        EXPECT_EQ(form_->Image1->Picture(), picture);
        EXPECT_EQ(form_->size(), QSize(40, 30));
        EXPECT_EQ(form_->pos(), QPoint(100, 70));
    }
}

// Escape closes it as the close box does: only hidden, picture and place kept.
TEST_F(Unit2Test, EscapeClosesIt)
{
    LoadShot();
    const pictures::Picture* picture = form_->Image1->Picture();
    bool closedByEscape = false;
    ShowModalAndClose([&] {
        EXPECT_TRUE(form_->isVisible());
        QTest::keyClick(form_.get(), Qt::Key_Escape);
        QApplication::processEvents();
        closedByEscape = form_->isHidden();
    });
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(form_->Image1->Picture(), picture);
    EXPECT_EQ(form_->size(), QSize(40, 30));
}

TEST_F(Unit2Test, LeftAndTopPlaceTheWindow)
{
    form_->SetLeft(10);
    EXPECT_EQ(form_->pos(), QPoint(10, kStartPlace.y()));
    form_->SetTop(20);
    EXPECT_EQ(form_->pos(), QPoint(10, 20));
}

TEST_F(Unit2Test, ADamagedJpegIsReportedOnceWhenFirstDrawn)
{
    disc_.CopyTestPicture("jpeg/truncated_jpeg.jpg", "\\images\\t.jpg");
    Load("\\images\\t.jpg");  // the header is whole: loading succeeds
    form_->SetClientHeight(form_->ImageHeight());
    form_->SetClientWidth(form_->ImageWidth());
    EXPECT_EQ(form_->size(), QSize(100, 100));
    EXPECT_FALSE(form_->Image1->DrawingFailed());

    const std::vector<test_support::SeenBox> boxes = test_support::AnswerMessageBoxes([&] {
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        for (int i = 0; i < 5; ++i) {
            form_->Image1->repaint();
            QTest::qWait(60);
        }
    });
    form_->hide();

    ASSERT_EQ(boxes.size(), 1u);
    const QString& text = boxes[0].text;
    EXPECT_TRUE(text.startsWith("JPEG error #")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(".")) << text.toStdString();
    EXPECT_TRUE(form_->Image1->DrawingFailed());
    EXPECT_EQ(PixelOnScreen(QPoint(50, 50)), form_->palette().color(QPalette::Button));

    // The next picture draws again.
    LoadShot();
    EXPECT_FALSE(form_->Image1->DrawingFailed());
    EXPECT_EQ(PixelOnScreen(QPoint(5, 5)), QColor(QRgb(kShotColour)));
}

// Files from a hostile disc: each is refused with its kind's error and leaves
// the window as it was; the next good picture loads and draws as usual.
TEST_F(Unit2Test, HostileFilesAreRefusedAndTheWindowCarriesOn)
{
    // Run-length bitmap claiming 100000 x 100000 pixels in a few bytes.
    std::string hugeBmp = picture_tests::SolidBmp(1, 1, 0);
    hugeBmp.resize(14 + 40);
    for (int i = 0; i < 4; ++i) {
        hugeBmp[18 + i] = hugeBmp[22 + i] = static_cast<char>((100000 >> (8 * i)) & 0xFF);
        hugeBmp[30 + i] = i == 0 ? 1 : 0;  // RLE8
    }
    hugeBmp[28] = 8;
    hugeBmp[10] = 14 + 40 + 4;  // the pixel data follows the one-colour table
    hugeBmp[46] = 1;
    hugeBmp += std::string("\xFF\xFF\xFF\0\0\x01", 6);  // one colour, end of bitmap
    disc_.Write("\\images\\huge.bmp", hugeBmp);

    picture_tests::EmfBuilder emf;
    emf.frame[2] = emf.frame[3] = 2000000000;  // 20 km a side
    const std::vector<uint8_t> emfBytes = emf.File();
    disc_.Write("\\images\\huge.emf", std::string(emfBytes.begin(), emfBytes.end()));

    TempDisc::MakeFifoAt(disc_.Host("\\images\\pipe.jpg"));
    TempDisc::MakeSparseAt(disc_.Host("\\images\\big.bmp"), 3ull * 1024 * 1024 * 1024);

    LoadShot();
    const pictures::Picture* before = form_->Image1->Picture();
    const std::pair<const char*, const char*> cases[] = {
        {"\\images\\huge.bmp", "Bitmap image is not valid"},
        {"\\images\\huge.emf", "Metafile is not valid"},
        {"\\images\\pipe.jpg", "Cannot open file \\images\\pipe.jpg"},
        {"\\images\\big.bmp", "Bitmap image is not valid"},
    };
    for (const auto& [path, message] : cases) {
        try {
            Load(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
        EXPECT_EQ(form_->Image1->Picture(), before) << path;
        EXPECT_EQ(form_->size(), QSize(40, 30)) << path;
    }

    Load("\\images\\rgb24.bmp");
    form_->SetClientHeight(form_->ImageHeight());
    form_->SetClientWidth(form_->ImageWidth());
    EXPECT_EQ(form_->size(), QSize(127, 64));
    EXPECT_NE(PixelOnScreen(QPoint(5, 5)), QColor(QRgb(kShotColour)));
}

}  // namespace
