// The logic decodes a program's screenshot from the disc itself and hands the
// screenshot window the finished picture; a picture it cannot decode reaches
// the window as the error the user sees, and nothing is shown.
#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "support/PictureTestFiles.h"

namespace {

class ScreenshotDecodingTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // The logic's own decoder, reading the disc: not the fake's.
        logic.DecodePicture = ownDecoder;
        tmp.Write("\\coll\\data.txt", "Chess\r\nchess.bmp\r\nGo\r\ngo.gif\r\nDraughts\r\ndraughts.BMP\r\n\r\n");
        tmp.Write("\\images\\chess.bmp", picture_tests::SolidBmp(40, 30, 0x336699));
        tmp.Write("\\images\\go.gif", "GIF89a");
        tmp.Write("\\images\\draughts.BMP", std::string(64, 'x'));
        tmp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\nGo\r\ngo.sis\r\nDraughts\r\nd.sis\r\n");
        Start();
        Choose("EPOC");
        Choose("Games");
    }
};

TEST_F(ScreenshotDecodingTest, TheWindowGetsTheDecodedPictureAndFitsIt)
{
    Click("Chess");
    EXPECT_EQ(form2.picture, "(decoded)");
    EXPECT_EQ(form2.caption, "Chess");
    EXPECT_EQ(form2.clientWidth, 40);
    EXPECT_EQ(form2.clientHeight, 30);
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
}

TEST_F(ScreenshotDecodingTest, APictureThatCannotBeDecodedShowsNothingAndReportsWhy)
{
    struct Case {
        const char* program;
        const char* message;
    };
    for (const Case& c :
         {Case{"Go", "Unknown picture file extension (.gif)"}, Case{"Draughts", "Bitmap image is not valid"}}) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(view.Select(c.program));
        try {
            logic.ListBox1Click();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(form2.picture, "initial.bmp");
        EXPECT_EQ(form2.caption, c.program);
        EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    }
}

}  // namespace
