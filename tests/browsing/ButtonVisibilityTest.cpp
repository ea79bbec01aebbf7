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

// The disc every case starts on: programs with and without a screenshot, and
// old programs, with a category chosen.
struct ButtonWorld : LogicWorld {
    explicit ButtonWorld(const VisibilityCase& c) : case_(c)
    {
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
        view.visible[browsing::ViewElement::Image8] = case_.installBefore;
        view.visible[browsing::ViewElement::Image3] = case_.screenshotBefore;
    }

    const VisibilityCase& case_;
};

TEST(ButtonVisibilityTest, FollowsTheTable)
{
    const VisibilityCase cases[] = {
        {"CategoryChosen", true, true, Event::CategoryChosen, false, false},
        {"ProgramWithScreenshot", false, false, Event::ProgramWithScreenshot, true, true},
        {"ProgramWithoutScreenshot", false, true, Event::ProgramWithoutScreenshot, true, false},
        {"OldSoftFound", false, false, Event::OldSoftFound, true, true},
        {"OldSoftNotFound", false, false, Event::OldSoftNotFound, true, true},
        {"Articles", true, true, Event::Articles, false, false},
        {"About", true, true, Event::About, false, false},
        {"ProgramsKeepsScreenshotShown", true, true, Event::Programs, false, true},
        {"ProgramsKeepsScreenshotHidden", true, false, Event::Programs, false, false},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.label);
        ButtonWorld world(c);
        world.Restore();
        world.Fire(c.event);
        EXPECT_EQ(world.view.IsVisible(browsing::ViewElement::Image8), c.installAfter);
        EXPECT_EQ(world.view.IsVisible(browsing::ViewElement::Image3), c.screenshotAfter);
    }
}

}  // namespace
