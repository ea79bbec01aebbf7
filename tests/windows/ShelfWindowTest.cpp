// The window on a shelf of discs (the shelf of tests/shelf/TestShelf.h): its
// first disc opened at once, the shelf read beside it with the disc it could
// not read on its line, one search across every disc, and a result on
// another disc opening that disc with the program chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "platform/ListControl.h"
#include "shelf/TestShelf.h"
#include "support/Fakes.h"
#include "support/WaitUntil.h"
#include "platform/PictureHotspot.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"
#include "windows/ShelfWindow.h"
#include "windows/Unit1.h"

using test_support::WaitUntil;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ListTexts(TForm1& form)
{
    std::vector<std::string> texts;
    for (const std::string& bytes : form.ListBox1->ItemBytes())
        texts.push_back(base::Cp1251ToUtf8(bytes));
    return texts;
}

QLabel* ShelfLine(TForm1& form)
{
    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (label->accessibleName() == QStringLiteral("Полка"))
            return label;
    }
    return nullptr;
}

class ShelfWindowTest : public testing::Test {
protected:
    void SetUp() override { QApplication::setApplicationName(QStringLiteral("Autorun")); }

    // Opens the window on the shelf and waits for the shelf to be read;
    // `lines` gets every text the shelf's line took.
    void OpenShelf(QStringList* lines = nullptr)
    {
        const DiscChoice first = GivenShelf(shelf_.Shelf());
        ASSERT_FALSE(first.exitCode) << first.error;
        window_ = std::make_unique<ShelfWindow>(first, shelf_.LibraryFile(), shelf_.Base(), shell_,
                                                "https://www.example.com/");
        if (lines)
            QObject::connect(window_.get(), &ShelfWindow::LineShown,
                             [lines](const QString& line) { lines->append(line); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_->Form()));
        ASSERT_TRUE(WaitUntil([&] { return window_->ShelfRead(); }, std::chrono::minutes(2)))
            << "the shelf was not read";
    }

    // Opens the search, types `text` into it and waits for the window's own
    // disc's index, which the first search builds.
    void Search(const char* text)
    {
        TForm1& form = window_->Form();
        form.Finder->Open();
        form.Finder->Field()->setText(QString::fromUtf8(text));
        ASSERT_TRUE(WaitUntil([&] { return form.Finder->IndexReady(); }));
    }

    test_shelf::TestShelf shelf_;
    FakeShell shell_;
    std::unique_ptr<ShelfWindow> window_;
};

TEST_F(ShelfWindowTest, TheShelfsFirstDiscThatOpensIsTheWindowsAndAShelfWithNoneIsRefused)
{
    const DiscChoice first = GivenShelf(shelf_.Shelf());
    ASSERT_FALSE(first.exitCode) << first.error;
    EXPECT_EQ(first.root, shelf_.Shelf() / "changed.iso");
    EXPECT_EQ(first.shelf, shelf_.Shelf());
    ASSERT_NE(first.files, nullptr);

    // damaged.iso comes first on a shelf without changed.iso, and does not open.
    fs::remove(shelf_.Shelf() / "changed.iso");
    EXPECT_EQ(GivenShelf(shelf_.Shelf()).root, shelf_.Shelf() / "more" / "other-folder");

    const struct {
        fs::path folder;
        const char* error;
        const char* shown;
    } refused[] = {
        {shelf_.Shelf() / "empty", "no disc on the shelf", "нет диска"},
        {shelf_.Base() / "none", "cannot read the shelf", "Не удаётся прочитать полку"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder.string());
        const DiscChoice choice = GivenShelf(c.folder);
        EXPECT_EQ(choice.exitCode, 2);
        EXPECT_NE(choice.error.find(c.error), std::string::npos) << choice.error;
        EXPECT_TRUE(choice.shownError.contains(QString::fromUtf8(c.shown))) << choice.shownError.toStdString();
    }
}

TEST_F(ShelfWindowTest, TheShelfsLineSaysHowManyDiscsAndWhichCouldNotBeRead)
{
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(OpenShelf(&lines));
    // While it was read, which disc of how many, each disc's start told.
    ASSERT_GE(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Полка: читается диск 1 из 6"))) << lines.join('\n').toStdString();
    for (const char* disc : {"changed.iso", "damaged.iso", "more/other-folder", "zipped.zip"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString& line) { return line.endsWith(QString::fromUtf8(disc)); }))
            << disc << " in " << lines.join('\n').toStdString();
    }
    const QLabel* line = ShelfLine(window_->Form());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isHidden());
    // changed, other, other-folder, sample and zipped; damaged.iso with its reason.
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Полка: дисков 5"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("не прочитан 1: damaged.iso — the disc image cannot be read")))
        << line->text().toStdString();
    EXPECT_TRUE(line->toolTip().startsWith(QStringLiteral("damaged.iso: "))) << line->toolTip().toStdString();
    EXPECT_EQ(QString::fromStdString(window_->Form().Finder->Field()->placeholderText().toStdString()),
              QStringLiteral("Поиск программы на всех дисках полки"));

    // Read again, the shelf comes from the library: the same line.
    const QString before = line->text();
    window_.reset();
    ASSERT_NO_FATAL_FAILURE(OpenShelf());
    EXPECT_EQ(ShelfLine(window_->Form())->text(), before);
}

TEST_F(ShelfWindowTest, ASearchFindsProgramsOnEveryDiscAndEachResultNamesItsDisc)
{
    ASSERT_NO_FATAL_FAILURE(OpenShelf());
    TForm1& form = window_->Form();
    // By the list's name, on the other disc as an image and as a folder, and
    // the sample disc's old program on each copy of it, the window's own
    // (changed.iso) from its own index.
    Search("tide");
    std::vector<std::string> rows = ListTexts(form);
    EXPECT_EQ(rows,
              (std::vector<std::string>{
                  "Tide Table — EPOC / Lifestyle / Maps [more/other-folder]",
                  "Tide Table — EPOC / Lifestyle / Maps [other.iso]", "Tide Tables — EPOC / Old Soft [changed.iso]",
                  "Tide Tables — EPOC / Old Soft [sample.iso]", "Tide Tables — EPOC / Old Soft [zipped.zip]"}));
    // By an installer's name in another language, and by UID: the other
    // disc's Star Map shares Card Tower's.
    Search("звёздная");
    EXPECT_EQ(ListTexts(form),
              (std::vector<std::string>{"Star Map — EPOC / Lifestyle / Maps (Звёздная карта) [more/other-folder]",
                                        "Star Map — EPOC / Lifestyle / Maps (Звёздная карта) [other.iso]"}));
    Search("0x10beef00");
    EXPECT_EQ(ListTexts(form).size(), 4u) << testing::PrintToString(ListTexts(form));

    // Card Tower on every copy of the sample disc.
    Search("card tower");
    rows = ListTexts(form);
    for (const char* disc : {"[changed.iso]", "[sample.iso]", "[zipped.zip]"}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.ends_with(disc); }))
            << disc << " in " << testing::PrintToString(rows);
    }
}

TEST_F(ShelfWindowTest, AResultOnAnotherDiscOpensThatDiscWithTheProgramChosen)
{
    ASSERT_NO_FATAL_FAILURE(OpenShelf());
    TForm1* before = &window_->Form();
    const QPoint place = before->pos();
    Search("moon");
    const std::vector<std::string> rows = ListTexts(*before);
    const auto on = std::find(rows.begin(), rows.end(), "Moon Phase — EPOC / Lifestyle / Maps [other.iso]");
    ASSERT_NE(on, rows.end()) << testing::PrintToString(rows);
    QSignalSpy opened(window_.get(), &ShelfWindow::DiscOpened);
    before->ListBox1->setCurrentRow(static_cast<int>(on - rows.begin()));
    QTest::keyClick(before->ListBox1, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return opened.count() == 1; })) << "no other disc opened";

    TForm1& form = window_->Form();
    EXPECT_NE(&form, before);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), place);
    // Its tree, its list with the program chosen, its card coming.
    EXPECT_EQ(form.SelectedNodeText(), std::optional<std::string>("Maps"));
    EXPECT_EQ(ListTexts(form), (std::vector<std::string>{"Moon Phase", "Star Map", "Tide Table"}));
    EXPECT_EQ(form.SelectedListItem(), std::optional<std::string>("Moon Phase"));
    EXPECT_FALSE(form.Image8->isHidden());
    EXPECT_TRUE(WaitUntil([&] { return !form.Card->isHidden(); })) << "no card for the program chosen";
    EXPECT_FALSE(form.Finder->IsOpen());
    // The new window searches the shelf too, its own disc by its own index, named.
    Search("moon");
    EXPECT_EQ(ListTexts(form), (std::vector<std::string>{"Moon Phase — EPOC / Lifestyle / Maps [more/other-folder]",
                                                         "Moon Phase — EPOC / Lifestyle / Maps [other.iso]"}));
}

}  // namespace
