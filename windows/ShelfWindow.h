#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "browsing/Actions.h"
#include "windows/CommandLine.h"

namespace browsing {
class DeviceRoad;
class ShellOpener;
}  // namespace browsing
namespace catalogue {
class ShelfSearch;
struct SearchHit;
}  // namespace catalogue
namespace shelf {
struct Shelf;
struct ShelfProgress;
}  // namespace shelf
class QLabel;
class TForm1;

// The shelf's first disc that opens, in the shelf's order, as the window
// opens it (its root and files, `shelf` the folder), or exit code 2 and why:
// a folder that cannot be listed, or one with no disc that opens. Needs no
// application object.
DiscChoice GivenShelf(const std::filesystem::path& folder);

// The main window on a shelf of discs: one of them open as a disc is opened
// alone, the shelf read through its library on a thread of its own, its
// progress and the discs it could not read on the window's shelf line, and
// once read, the search finding the programs of every disc. Choosing a
// result on another disc opens that disc in a window of its own in the same
// place, with the result chosen there, and the one before goes.
class ShelfWindow : public QObject {
    Q_OBJECT
public:
    // `first` is what GivenShelf gave; `libraryFile` the library's database;
    // `device` the handheld on its link for every window's Install (none:
    // not offered), which must outlive this; `actions` where each window's
    // handlers run (TForm1::Actions: the program's on their own thread).
    ShelfWindow(const DiscChoice& first, std::filesystem::path libraryFile, const std::filesystem::path& currentDir,
                browsing::ShellOpener& shell, std::string webAddress, browsing::DeviceRoad* device = nullptr,
                browsing::ActionQueue::Where actions = browsing::ActionQueue::Where::AtOnce);
    ~ShelfWindow() override;

    // The window of the disc open now.
    TForm1& Form() const;
    // True once the shelf is read and the search knows its discs.
    bool ShelfRead() const { return search_ != nullptr; }
    // Opens the shelf's disc `disc` in the window (its index in the search)
    // with `hit` chosen there; false, with a box saying why, when it cannot
    // be opened: the window stays as it was.
    bool OpenDisc(std::size_t disc, const catalogue::SearchHit& hit);

signals:
    void Read();
    void DiscOpened();
    // The shelf's line took this text.
    void LineShown(const QString& line);

private:
    struct Opened;
    std::unique_ptr<Opened> Open(const std::filesystem::path& root, std::shared_ptr<const disc::DiscFiles> files);
    void StartReading(std::filesystem::path libraryFile);
    void ShowProgress(const shelf::ShelfProgress& progress);
    void Arrived(std::shared_ptr<const shelf::Shelf> shelf, std::shared_ptr<const catalogue::ShelfSearch> search,
                 const std::string& error);
    void GiveSearch();
    void ShowLine(QString line, QString tip);

    std::filesystem::path folder_;
    std::filesystem::path currentDir_;
    browsing::ShellOpener& shell_;
    std::string webAddress_;
    browsing::DeviceRoad* device_ = nullptr;
    browsing::ActionQueue::Where actions_;
    std::unique_ptr<Opened> opened_;
    // The line's text, kept for the window a switch opens.
    QString line_;
    QString lineTip_;
    std::shared_ptr<const catalogue::ShelfSearch> search_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};
