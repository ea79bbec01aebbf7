// Every program of the sample disc chosen in the window, as a search result
// is chosen: its card shows the needs line the card's reading gives, and no
// text of the card is cut, at the scale the test runs at (CTest runs it at
// one and at two device pixels to one, QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "base/Cp1251.h"
#include "browsing/Layout.h"
#include "browsing/ProgramCard.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/WaitUntil.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

// Why a text drawn word-wrapped in `box` with `font` would be cut: wider than
// the box (a word longer than a line) or taller; empty when it fits.
std::string Cut(const QFontMetrics& metrics, const QRect& box, const QString& text)
{
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 1 << 16),
                                              Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, text);
    std::ostringstream why;
    if (needed.width() > box.width())
        why << "needs " << needed.width() << " pixels across, has " << box.width();
    if (needed.height() > box.height())
        why << "needs " << needed.height() << " pixels down, has " << box.height();
    return why.str();
}

struct Kind {
    const char* name;   // UTF-8 list name
    const char* needs;  // the line the card shows
};

// One program of each kind, its line written out: the rest are checked
// against the card's own reading.
const Kind kKinds[] = {
    {"Quick Notes", "OPL · любая машина EPOC"},
    {"Power Meter", "Нативная · EPOC R5"},
    {"Agenda Sync", "Нативная · EPOC R6"},
    {"Chart Maker", "OPL и нативная · EPOC R5"},
    {"Mahjong Tiles", "OPL · любая машина EPOC"},
    {"PC Sync", ""},
    {"Руководство к диску", ""},
    {"Street Finder", "EPOC R6"},
    {"Chess 3", "OPL · любая машина SIBO"},
    {"go moku", "Нативная · машины SIBO"},
    {"World Clock", "OPL · любая машина SIBO"},
};

TEST(SampleDiscCardsTest, EveryProgramsCardShowsItsNeedsUncut)
{
    const qreal expectedRatio = qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0;
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const std::unique_ptr<catalogue::ProgramSearch> index = browsing::BuildProgramSearch(disc);
    FakeShell shell;
    QApplication::setApplicationName(QStringLiteral("Autorun"));
    TForm1 form(disc, shell, "https://www.example.com/");
    // The screenshot window, as the program has it: choosing loads the screenshots.
    form.Logic().Form2 = new TForm2(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.devicePixelRatio(), expectedRatio) << "not at the scale asked for";
    ProgramCardView& card = *form.Card;

    std::size_t programs = 0;
    std::size_t kindsSeen = 0;
    for (std::size_t l = 0; l < walk.lists.size(); ++l) {
        const catalogue::WalkList& list = walk.lists[l];
        for (std::size_t p = 0; p < list.programs.size(); ++p) {
            const std::string name = list.programs[p].name;
            SCOPED_TRACE(base::Cp1251ToUtf8(name) + " in " + base::Cp1251ToUtf8(list.path));
            const auto lines = std::make_shared<const catalogue::Lines>(list.lines);
            const browsing::ProgramCard expected =
                browsing::ReadProgramCard(disc, {list.platform, list.oldSoft, lines, name, std::nullopt});
            const std::string why =
                expected.requisites.empty()
                    ? expected.needsWhy
                    : browsing::NeedsWhyOnDisc(expected, browsing::RequisitesOnDisc(*index, expected.requisites));

            form.Finder->GoTo({name, list.platform, list.nodeText, list.node, l, p});
            ASSERT_TRUE(WaitUntil([&] { return !card.isHidden() && card.NeedsWhy().toStdString() == why; }, 30s))
                << "no card, or not its why: " << card.NeedsWhy().toStdString();
            ++programs;
            EXPECT_EQ(card.NameLabel()->text().toStdString(), expected.name);
            EXPECT_EQ(card.NeedsLabel()->text().toStdString(), expected.needs);
            EXPECT_EQ(card.NeedsLabel()->isHidden(), expected.needs.empty());
            for (const Kind& kind : kKinds)
                if (base::Cp1251ToUtf8(name) == kind.name) {
                    EXPECT_EQ(expected.needs, kind.needs);
                    ++kindsSeen;
                }

            // Every text within the card, whole, one under the other.
            EXPECT_EQ(card.geometry(),
                      QRect(browsing::layout::kProgramCard.left, browsing::layout::kProgramCard.top,
                            browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height));
            int bottom = 0;
            for (QLabel* label : card.ShownLabels()) {
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_TRUE(card.rect().contains(label->geometry())) << "off the card";
                EXPECT_GE(label->y(), bottom) << "over the text above it";
                bottom = label->geometry().bottom() + 1;
                EXPECT_EQ(Cut(label->fontMetrics(), label->contentsRect(), label->text()), "");
            }
            for (CardLink* link : card.Links()) {
                if (link->isHidden())
                    continue;
                SCOPED_TRACE(link->text().toStdString());
                const QRect onCard(card.mapFromParent(link->pos()), link->size());
                EXPECT_TRUE(card.rect().contains(onCard)) << "off the card";
                EXPECT_GE(onCard.y(), bottom) << "over the text above it";
                bottom = onCard.bottom() + 1;
                EXPECT_EQ(Cut(link->fontMetrics(), link->rect().adjusted(1, 1, -1, -1), link->text()), "");
            }
        }
    }
    EXPECT_GE(programs, 40u) << "the sample disc's lists were not all walked";
    EXPECT_GE(kindsSeen, std::size(kKinds)) << "a kind of program is missing from the disc";
}

}  // namespace
