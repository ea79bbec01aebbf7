#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/InstallView.h"

namespace disc {
class DiscRoot;
}  // namespace disc

namespace installing {
struct InstallPlan;
struct Planned;
}  // namespace installing

namespace browsing {

class BackgroundWork;
class DeviceRoad;
class ShellOpener;

// What Install offers for the chosen program, as the list gives it: its
// file (an EPOC installer or a SIBO program), or an old program's folders.
struct InstallSubject {
    std::optional<std::string> file;   // disc path, Windows-1251
    std::vector<std::string> folders;  // Old Soft: disc paths ("\Coll\Old\0042\")
};

// Where Install goes for a program: to the desktop's opener first, as a
// file a program may write beside (the file itself on a folder where it
// can, else a private copy: disc/DiscFiles.h); when nothing opens it, and
// from Install's menu, onto the handheld through the device road, into a
// folder laid out as the handheld lays it out, or a private copy saved.
// Everything that reads the disc, writes or asks the device runs away from
// the window's thread (Worker); the window's part is View's.
class InstallRoads : public std::enable_shared_from_this<InstallRoads> {
public:
    InstallRoads(const disc::DiscRoot& disc, ShellOpener& shell);

    // Set by the window once made. Without a worker the work runs at once
    // and its failure is the handler's (a test's logic); without a view
    // nothing but the opener is offered, with the shell's own words when
    // nothing opens; without a device road the device is not offered.
    BackgroundWork* Worker = nullptr;
    InstallView* View = nullptr;
    DeviceRoad* Device = nullptr;

    // Install's click: the file to the desktop's opener, the roads when
    // nothing opens it; an old program's folders opened as they are.
    void Open(const InstallSubject& subject);
    // Install's menu: the roads there are, what a click does first.
    void Menu(const InstallSubject& subject);
    // The road the user took in the box or the menu.
    void Take(Road road, const InstallSubject& subject);

    // The texts the user reads of an unpacking (UTF-8).
    static std::string UnpackedText(const installing::InstallPlan& plan, const std::string& dir);
    static std::string NotUnpackedText(const std::string& reason);
    static std::string NotInstalledText(const std::string& reason);
    static std::string NoWritableDriveText();
    // Whether to install although the device lacks what `program` needs.
    static std::string RequisitesQuestionText(const std::string& program, const std::vector<std::string>& missing);
    // The device's outcome with what was left on it.
    static std::string DeviceResultText(const DeviceResult& result);
    // A drive as the choice lists it: "C: RAM, свободно 1,3 МБ из 8 МБ",
    // "D: защищён от записи".
    static std::string DriveText(const DeviceDrive& drive);

    // Raises the cancel of every install still running: the window is going.
    void CancelInstalls();

private:
    // The file as a program outside may write beside it: the file itself
    // where it can be written beside, else a private copy made away from
    // the window; `then` gets it, with the place it is in.
    void WithWritableFile(const std::string& discPath, std::function<void(const std::string&, TargetPlace)> then);
    void OpenFolders(const std::vector<std::string>& folders);
    void Offer(RoadsOffer offer, const InstallSubject& subject);
    void Unpack(const InstallSubject& subject);
    void ToDevice(const std::string& discPath);
    // The plan (made again for the language and drive chosen where they
    // differ) onto the device, its progress shown and its outcome told.
    void InstallPlanned(std::shared_ptr<installing::Planned> planned, uint16_t language, char drive,
                        const std::string& name, bool withoutRequisites);
    void SaveCopy(const std::string& discPath);

    // `work` away from the window, then `done` on its thread while these
    // roads are there; a failure of either is shown as a handler's is.
    void OffTheWindow(std::function<void()> work, std::function<void()> done);

    const disc::DiscRoot& disc_;
    ShellOpener& shell_;
    std::vector<std::weak_ptr<InstallProgress>> installs_;
};

}  // namespace browsing
