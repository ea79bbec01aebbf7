#include "windows/ShelfWindow.h"

#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "browsing/Layout.h"
#include "browsing/ProgramFinderLogic.h"
#include "browsing/ShelfLine.h"
#include "catalogue/ShelfSearch.h"
#include "disc/DiscRoot.h"
#include "shelf/Library.h"
#include "shelf/ReadShelf.h"
#include "shelf/ShelfSearchIndex.h"
#include "windows/LayoutRect.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

namespace fs = std::filesystem;

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

DiscChoice GivenShelf(const fs::path& folder)
{
    const QString shown = FromUtf8(folder.string());
    std::string why;
    const auto discs = shelf::FindShelfDiscs(folder, why);
    if (!discs)
        return UsageFailure("cannot read the shelf '" + folder.string() + "': " + why,
                            QStringLiteral("Не удаётся прочитать полку %1:\n%2").arg(shown, FromUtf8(why)));
    // The first in the shelf's order that opens; the others wait for the search.
    for (const auto& [path, kind] : *discs) {
        const disc::DiscOpening opening = disc::DiscRoot::Open(path, path, disc::DiscNeeds::Disc);
        if (opening.problem != disc::DiscProblem::None)
            continue;
        DiscChoice choice;
        choice.root = path;
        choice.files = opening.disc->SharedFiles();
        choice.shelf = fs::absolute(folder).lexically_normal();
        return choice;
    }
    return UsageFailure("no disc on the shelf '" + folder.string() + "' opens",
                        QStringLiteral("На полке %1 нет диска, который открывается.").arg(shown));
}

// A disc open in its window, with the window's shelf line.
struct ShelfWindow::Opened {
    std::unique_ptr<disc::DiscRoot> disc;
    std::unique_ptr<TForm1> form;
    QLabel* line = nullptr;
    std::optional<std::size_t> onShelf;  // the disc's index in the search, once it is there
};

ShelfWindow::ShelfWindow(const DiscChoice& first, fs::path libraryFile, const fs::path& currentDir,
                         browsing::ShellOpener& shell, std::string webAddress, browsing::DeviceRoad* device,
                         browsing::ActionQueue::Where actions)
    : folder_(first.shelf.value_or(first.root)),
      currentDir_(currentDir),
      shell_(shell),
      webAddress_(std::move(webAddress)),
      device_(device),
      actions_(actions),
      line_(FromUtf8(browsing::ShelfReadingLine(0, 0, {})))
{
    opened_ = Open(first.root, first.files);
    opened_->form->show();
    StartReading(std::move(libraryFile));
}

ShelfWindow::~ShelfWindow()
{
    // No disc is started after this; the ones under way are finished, and
    // kept, before the program ends.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
}

TForm1& ShelfWindow::Form() const
{
    return *opened_->form;
}

std::unique_ptr<ShelfWindow::Opened> ShelfWindow::Open(const fs::path& root,
                                                       std::shared_ptr<const disc::DiscFiles> files)
{
    auto opened = std::make_unique<Opened>();
    opened->disc = std::make_unique<disc::DiscRoot>(root, currentDir_, std::move(files));
    // Whole at once: the search, which the shelf is given to, is there from the start.
    opened->form =
        std::make_unique<TForm1>(*opened->disc, shell_, webAddress_, nullptr, TForm1::Build::Whole, actions_);
    auto* form2 = new TForm2(opened->form.get());
    opened->form->SetScreenshotWindow(form2);
    if (device_)
        opened->form->SetDeviceRoad(device_);
    opened->line = new QLabel(opened->form.get());
    opened->line->setGeometry(ToQRect(browsing::layout::kShelfLine));
    opened->line->setAccessibleName(QStringLiteral("Полка"));
    opened->line->setStyleSheet(QStringLiteral("QLabel { color: #555555; padding: 0 4px; }"));
    opened->line->setText(line_);
    opened->line->setToolTip(lineTip_);
    // Under the search field, which covers it while it is open.
    opened->line->stackUnder(opened->form->Finder->Field());
    opened->line->show();
    return opened;
}

void ShelfWindow::StartReading(fs::path libraryFile)
{
    reader_ = std::thread([this, libraryFile = std::move(libraryFile), folder = folder_] {
        // Made and used on this thread alone, as the library wants.
        shelf::Library library(libraryFile);
        std::string error;
        const shelf::ProgressFn progress = [this](const shelf::ShelfProgress& now) {
            QMetaObject::invokeMethod(
                this, [this, now] { ShowProgress(now); }, Qt::QueuedConnection);
        };
        std::optional<shelf::Shelf> read = shelf::ReadShelf(folder, &library, progress, error, &stop_);
        if (stop_)
            return;
        std::shared_ptr<const shelf::Shelf> shelf;
        std::shared_ptr<const catalogue::ShelfSearch> search;
        if (read) {
            // The search alone stays: each disc's programs go as its part is made.
            search = std::make_shared<const catalogue::ShelfSearch>(shelf::TakeShelfSearch(*read));
            shelf = std::make_shared<const shelf::Shelf>(std::move(*read));
        }
        QMetaObject::invokeMethod(
            this, [this, shelf, search, error] { Arrived(shelf, search, error); }, Qt::QueuedConnection);
    });
}

void ShelfWindow::ShowProgress(const shelf::ShelfProgress& progress)
{
    if (search_)
        return;
    const std::string current =
        progress.current.empty() ? std::string() : fs::path(progress.current).lexically_relative(folder_).string();
    ShowLine(FromUtf8(browsing::ShelfReadingLine(progress.done, progress.total, current)), {});
}

void ShelfWindow::ShowLine(QString line, QString tip)
{
    line_ = std::move(line);
    lineTip_ = std::move(tip);
    opened_->line->setText(line_);
    opened_->line->setToolTip(lineTip_);
    opened_->line->setAccessibleDescription(lineTip_);
    emit LineShown(line_);
}

void ShelfWindow::Arrived(std::shared_ptr<const shelf::Shelf> shelf,
                          std::shared_ptr<const catalogue::ShelfSearch> search, const std::string& error)
{
    if (!shelf) {
        ShowLine(FromUtf8(browsing::ShelfFailedLine(error)), {});
        return;
    }
    std::vector<browsing::UnreadDisc> unread;
    for (const shelf::ShelfDisc& disc : shelf->discs) {
        if (!disc.error.empty())
            unread.push_back({shelf::NameOnShelf(*shelf, disc), disc.error});
    }
    ShowLine(FromUtf8(browsing::ShelfReadLine(search->Size(), unread)), FromUtf8(browsing::UnreadDiscsText(unread)));
    search_ = std::move(search);
    GiveSearch();
    emit Read();
}

void ShelfWindow::GiveSearch()
{
    opened_->onShelf = search_->DiscAt(opened_->disc->Root().string());
    browsing::ShelfFinding finding;
    finding.search = search_;
    finding.current = opened_->onShelf;
    // Queued: the window that asks goes in the switch, after its handler has returned.
    finding.open = [this](std::size_t disc, const catalogue::SearchHit& hit) {
        QMetaObject::invokeMethod(
            this, [this, disc, hit] { OpenDisc(disc, hit); }, Qt::QueuedConnection);
    };
    opened_->form->Finder->SetShelf(std::move(finding));
}

bool ShelfWindow::OpenDisc(std::size_t disc, const catalogue::SearchHit& hit)
{
    if (!search_ || disc >= search_->Size())
        return false;
    const fs::path root = search_->Disc(disc).path;
    const disc::DiscOpening opening = disc::DiscRoot::Open(root, root, disc::DiscNeeds::Disc);
    if (opening.problem != disc::DiscProblem::None) {
        // Changed or gone since the shelf was read: the window stays on its disc.
        QMessageBox::warning(
            opened_->form.get(), QCoreApplication::applicationName(),
            QStringLiteral("Не удаётся открыть диск %1:\n%2")
                .arg(FromUtf8(root.string()),
                     opening.why.empty() ? QStringLiteral("его нет или он не читается.") : FromUtf8(opening.why)));
        return false;
    }
    std::unique_ptr<Opened> before = std::move(opened_);
    opened_ = Open(root, opening.disc->SharedFiles());
    GiveSearch();
    opened_->form->show();
    opened_->form->move(before->form->pos());
    // The keyboard goes with the window, as it was on the one before.
    opened_->form->raise();
    opened_->form->activateWindow();
    opened_->form->Finder->ChooseFound(hit);
    before->form->hide();
    // The window before goes once the event that asked for the switch is done.
    QTimer::singleShot(0, this, [gone = before.release()] { delete gone; });
    emit DiscOpened();
    return true;
}
