#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "browsing/DeviceRoad.h"
#include "browsing/ShellOpener.h"

namespace browsing {

// Where Install can go for a program besides the desktop's opener.
enum class Road {
    Open,      // what a click on Install does
    Device,    // "На устройство"
    Unpack,    // "Распаковать в папку…"
    SaveCopy,  // "Сохранить копию…": a private copy kept where the user wants it
};

// What the box (when nothing opened the file) or Install's menu offers.
struct RoadsOffer {
    enum class Shown { Box, Menu };
    Shown shown = Shown::Box;
    // Box: what was handed to the opener (a UTF-8 host path), its kind and
    // place, for the words the shell says when nothing opens it.
    std::string opened;
    OpenTarget kind = OpenTarget::Installer;
    TargetPlace place = TargetPlace::Disc;
    // The roads, in the order shown: Open (the menu's first), Device (when
    // `device` holds a probe: offered when it answers, else its line says
    // what to connect), Unpack, SaveCopy.
    std::vector<Road> roads;
    std::optional<DeviceProbe> device;
};

// A language an installer offers, for the choice.
struct LanguageOffered {
    uint16_t code = 0;
    std::string shortCode;  // "EN", "RU"; empty for a code unknown here
    std::string locale;     // "en_GB"; empty for a code unknown here
};

// Progress of an install onto the device, shared between the work that
// installs (any thread) and the window that shows it.
class InstallProgress {
public:
    explicit InstallProgress(std::string title) : title_(std::move(title)) {}

    const std::string& Title() const { return title_; }  // UTF-8

    void Set(const DeviceProgress& now)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        now_ = now;
    }
    DeviceProgress Now() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }

    // The user's cancel, from the window; the install sees it.
    void Cancel() { cancel_ = true; }
    const std::atomic<bool>& CancelFlag() const { return cancel_; }

    // The install is over: the window's progress goes (or never shows).
    void End() { ended_ = true; }
    bool Ended() const { return ended_; }

private:
    const std::string title_;
    mutable std::mutex mutex_;
    DeviceProgress now_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ended_{false};
};

// Progress shows for an install that takes longer than this.
inline constexpr int kProgressAfterMs = 500;

// The window as Install's roads see it: the box and the menu, the choices
// before unpacking or installing, the progress and the outcome. Each
// choice is asked of the user and answered before it returns (a dialog
// over the window); the rest returns at once.
class InstallView {
public:
    virtual ~InstallView() = default;

    // The roads, without holding up the window: the box beside the words
    // that nothing opened `offer.opened`, the menu at the Install button.
    // `chosen` runs on the window's thread with the road the user took, if any.
    virtual void OfferRoads(const RoadsOffer& offer, std::function<void(Road)> chosen) = 0;

    // The folder to unpack into (a UTF-8 host path); nothing when cancelled.
    virtual std::optional<std::string> ChooseFolder() = 0;
    // One of the installer's languages, `languages[0]` proposed (the
    // preferred ones come first); nothing when cancelled. `program`: UTF-8.
    virtual std::optional<uint16_t> ChooseLanguage(const std::string& program,
                                                   const std::vector<LanguageOffered>& languages) = 0;
    // The drive "!:" stands for, among the device's drives (those not
    // writable shown but not to be chosen), `proposed` first chosen;
    // nothing when cancelled.
    virtual std::optional<char> ChooseDrive(const std::string& program, const std::vector<DeviceDrive>& drives,
                                            char proposed) = 0;

    // Whether to install onto the device although it lacks what the
    // program needs (`question`, UTF-8, names it); asked before anything is
    // written, answered before it returns.
    virtual bool InstallAnyway(const std::string& question) = 0;

    // Shows the install's progress once it has run kProgressAfterMs and not
    // ended, with a button that cancels it; it goes when the install ends.
    virtual void ShowProgress(std::shared_ptr<InstallProgress> progress) = 0;

    // The outcome, in a short box: what was done (UTF-8), or a failure.
    virtual void Tell(const std::string& text, bool failure) = 0;
    // Today's save action: the private copy at `copy` (UTF-8 host path)
    // saved where the user chooses.
    virtual void SaveCopy(const std::string& copy) = 0;
};

}  // namespace browsing
