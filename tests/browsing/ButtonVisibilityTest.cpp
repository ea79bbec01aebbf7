#include <gtest/gtest.h>

#include "LogicFixture.h"

namespace {

enum class Event {
    CategoryChosen,
    ProgramWithScreenshot,
    ProgramWithoutScreenshot,
    OldSoftFound,
    OldSoftNotFound,
    Articles,
    About,
    Programs,
};

struct VisibilityCase {
    const char* label;
    bool installBefore, screenshotBefore;
    Event event;
    bool installAfter, screenshotAfter;
};

void PrintTo(const VisibilityCase& c, std::ostream* os)
{
    *os << c.label;
}

class ButtonVisibilityTest : public LogicTest, public ::testing::WithParamInterface<VisibilityCase> {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        tmp.Write("\\coll\\data.txt", "Chess\nchess.bmp\nend\n");
        tmp.Write("\\images\\chess.bmp", "x");
        tmp.Write("\\EpocList\\Games.txt", "Chess\nc.sis\nGo\ng.sis\n");
        tmp.Write("\\EpocList\\Old Soft.txt", "Chess\nx\nGhost\ny\n");
        tmp.Write("\\Coll\\Old\\old.txt", "0042  Chess\n");
        form2.sizes["\\images\\chess.bmp"] = {4, 4};
        form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {4, 4};
        Start();
        logic.Image5Click();
        Choose("EPOC");
        Choose("Games");
    }

    void Fire(Event event)
    {
        switch (event) {
        case Event::CategoryChosen: Choose("Games"); break;
        case Event::ProgramWithScreenshot: Click("Chess"); break;
        case Event::ProgramWithoutScreenshot: Click("Go"); break;
        case Event::OldSoftFound:
            Choose("Old Soft");
            Restore();
            Click("Chess");
            break;
        case Event::OldSoftNotFound:
            Choose("Old Soft");
            Restore();
            Click("Ghost");
            break;
        case Event::Articles: logic.Image4Click(); break;
        case Event::About: logic.Image6Click(); break;
        case Event::Programs: logic.Image5Click(); break;
        }
    }

    // Puts the buttons back as the case starts them.
    void Restore()
    {
        view.visible[ViewElement::Image8] = GetParam().installBefore;
        view.visible[ViewElement::Image3] = GetParam().screenshotBefore;
    }
};

TEST_P(ButtonVisibilityTest, FollowsTheTable)
{
    Restore();
    Fire(GetParam().event);
    EXPECT_EQ(view.IsVisible(ViewElement::Image8), GetParam().installAfter);
    EXPECT_EQ(view.IsVisible(ViewElement::Image3), GetParam().screenshotAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ButtonVisibilityTest,
    ::testing::Values(VisibilityCase{"CategoryChosen", true, true, Event::CategoryChosen, false, false},
                      VisibilityCase{"ProgramWithScreenshot", false, false, Event::ProgramWithScreenshot, true, true},
                      VisibilityCase{"ProgramWithoutScreenshot", false, true, Event::ProgramWithoutScreenshot, true,
                                     false},
                      VisibilityCase{"OldSoftFound", false, false, Event::OldSoftFound, true, true},
                      VisibilityCase{"OldSoftNotFound", false, false, Event::OldSoftNotFound, true, true},
                      VisibilityCase{"Articles", true, true, Event::Articles, false, false},
                      VisibilityCase{"About", true, true, Event::About, false, false},
                      VisibilityCase{"ProgramsKeepsScreenshotShown", true, true, Event::Programs, false, true},
                      VisibilityCase{"ProgramsKeepsScreenshotHidden", true, false, Event::Programs, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
