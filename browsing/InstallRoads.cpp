#include "browsing/InstallRoads.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "browsing/BackgroundWork.h"
#include "browsing/DeviceRoad.h"
#include "browsing/ProgramCard.h"
#include "browsing/ShellOpener.h"
#include "base/ShellError.h"
#include "disc/DiscRoot.h"
#include "installers/Languages.h"
#include "installing/DesktopLanguages.h"
#include "installing/FolderUnpack.h"
#include "installing/InstallPlan.h"

namespace browsing {

namespace fs = std::filesystem;

namespace {

using installing::InstallPlan;
using installing::PlanChoices;
using installing::Planned;

std::vector<LanguageOffered> Offered(const std::vector<uint16_t>& languages)
{
    std::vector<LanguageOffered> offered;
    for (const uint16_t code : languages)
        offered.push_back({code, installers::LanguageShortCode(code), installers::LanguageLocale(code)});
    return offered;
}

// How the user knows the program: its installer's own name and version,
// else the disc path read.
std::string ProgramName(const InstallPlan& plan)
{
    if (plan.installers.empty())
        return plan.shownName;
    const installing::PlannedInstaller& top = plan.installers.front();
    return top.name.empty() ? plan.shownName : top.name + " " + top.version;
}

PlanChoices Preferring(std::vector<uint16_t> languages)
{
    PlanChoices choices;
    choices.languages = std::move(languages);
    return choices;
}

// The plan made again from the bytes read, with the user's choices.
Planned Replanned(const InstallPlan& plan, uint16_t language, char drive)
{
    PlanChoices choices = Preferring({language});
    choices.drive = drive;
    const installing::PlanSource& source = plan.sources.front();
    return installing::PlanProgramFile(source.discPath, source.bytes, choices);
}

// Asks for the language when the installer offers more than one; nothing
// when the user cancelled.
std::optional<uint16_t> LanguageOf(InstallView& view, const InstallPlan& plan)
{
    if (plan.kind != installing::PlanKind::EpocInstaller)
        return uint16_t{0};
    const installing::PlannedInstaller& top = plan.installers.front();
    if (top.languages.size() < 2)
        return top.language;
    return view.ChooseLanguage(ProgramName(plan), Offered(top.languages));
}

}  // namespace

InstallRoads::InstallRoads(const disc::DiscRoot& disc, ShellOpener& shell) : disc_(disc), shell_(shell) {}

void InstallRoads::OffTheWindow(std::function<void()> work, std::function<void()> done)
{
    // Nothing runs for roads that are gone.
    auto finish = [weak = weak_from_this(), done = std::move(done)] {
        if (weak.lock())
            done();
    };
    // Without a worker (a test's logic) at once: a failure is the handler's.
    if (!Worker) {
        work();
        return finish();
    }
    // The user waits for each of these: a failure is shown as a handler's.
    Worker->Run(std::move(work), std::move(finish), ShowFailure);
}

void InstallRoads::WithWritableFile(const std::string& discPath,
                                    std::function<void(const std::string&, TargetPlace)> then)
{
    const disc::DiscFile file = disc_.File(discPath);
    if (file.WritableBeside())
        return then(file.Host().string(), TargetPlace::Disc);
    const TargetPlace place = disc_.IsImage() ? TargetPlace::PrivateCopy : TargetPlace::CopyOfReadOnlyDisc;
    auto copy = std::make_shared<std::optional<fs::path>>();
    OffTheWindow([file, copy] { *copy = file.PrivateCopy(); },
                 [copy, discPath, place, then = std::move(then)] {
                     // A file the disc lists that cannot be read is the shell's
                     // error, never a path handed on that names nothing.
                     if (!*copy)
                         throw base::CannotOpenFile(discPath);
                     then((*copy)->string(), place);
                 });
}

void InstallRoads::Open(const InstallSubject& subject)
{
    if (!subject.file)
        return OpenFolders(subject.folders);
    WithWritableFile(*subject.file, [this, subject](const std::string& host, TargetPlace place) {
        std::function<void()> notOpened;
        if (View) {
            notOpened = [weak = weak_from_this(), subject, host, place] {
                const std::shared_ptr<InstallRoads> self = weak.lock();
                if (!self)
                    return;
                RoadsOffer offer;
                offer.shown = RoadsOffer::Shown::Box;
                offer.opened = host;
                offer.place = place;
                if (self->Device)
                    offer.roads.push_back(Road::Device);
                offer.roads.push_back(Road::Unpack);
                if (IsPrivateCopy(place))
                    offer.roads.push_back(Road::SaveCopy);
                self->Offer(std::move(offer), subject);
            };
        }
        shell_.OpenOr(host, OpenTarget::Installer, place, std::move(notOpened));
    });
}

void InstallRoads::OpenFolders(const std::vector<std::string>& folders)
{
    // Old programs have no installer: their folder is opened instead, as
    // the disc holds it (a file manager writes nothing there); out of an
    // image, a copy made away from the window, the folders opened in order
    // up to the first that cannot be copied.
    auto hosts = std::make_shared<std::vector<std::optional<fs::path>>>();
    const auto copy = [&disc = disc_, folders, hosts] {
        for (const std::string& folder : folders)
            if (!hosts->emplace_back(disc.HostCopy(folder)))
                return;
    };
    const auto open = [&shell = shell_, image = disc_.IsImage(), folders, hosts] {
        for (std::size_t i = 0; i < hosts->size(); ++i) {
            if (!(*hosts)[i])
                throw base::CannotOpenFile(folders[i]);
            shell.Open((*hosts)[i]->string(), OpenTarget::Folder, image ? TargetPlace::PrivateCopy : TargetPlace::Disc);
        }
    };
    if (!disc_.IsImage()) {
        copy();
        return open();
    }
    OffTheWindow(copy, open);
}

void InstallRoads::Menu(const InstallSubject& subject)
{
    RoadsOffer offer;
    offer.shown = RoadsOffer::Shown::Menu;
    offer.roads.push_back(Road::Open);
    if (subject.file) {
        if (Device)
            offer.roads.push_back(Road::Device);
        offer.roads.push_back(Road::Unpack);
        if (!disc_.File(*subject.file).WritableBeside())
            offer.roads.push_back(Road::SaveCopy);
    } else if (!subject.folders.empty()) {
        offer.roads.push_back(Road::Unpack);
    }
    Offer(std::move(offer), subject);
}

void InstallRoads::Offer(RoadsOffer offer, const InstallSubject& subject)
{
    if (!View)
        return;
    const auto show = [this, subject](const RoadsOffer& shown) {
        View->OfferRoads(shown, [weak = weak_from_this(), subject](Road road) {
            if (const std::shared_ptr<InstallRoads> self = weak.lock())
                self->Take(road, subject);
        });
    };
    const bool device = Device && std::find(offer.roads.begin(), offer.roads.end(), Road::Device) != offer.roads.end();
    if (!device)
        return show(offer);
    // Whether a device answers decides how the road reads; asked each time,
    // since the cable comes and goes.
    auto probe = std::make_shared<DeviceProbe>();
    OffTheWindow([device = Device, probe] { *probe = device->Probe(); },
                 [show, probe, offer = std::move(offer)]() mutable {
                     offer.device = *probe;
                     show(offer);
                 });
}

void InstallRoads::Take(Road road, const InstallSubject& subject)
{
    switch (road) {
    case Road::Open: return Open(subject);
    case Road::Device:
        if (subject.file && Device)
            ToDevice(*subject.file);
        return;
    case Road::Unpack: return Unpack(subject);
    case Road::SaveCopy:
        if (subject.file)
            SaveCopy(*subject.file);
        return;
    }
}

void InstallRoads::SaveCopy(const std::string& discPath)
{
    WithWritableFile(discPath, [this](const std::string& host, TargetPlace) {
        if (View)
            View->SaveCopy(host);
    });
}

void InstallRoads::Unpack(const InstallSubject& subject)
{
    if (!View)
        return;
    auto planned = std::make_shared<Planned>();
    OffTheWindow(
        [&disc = disc_, subject, planned] {
            *planned = subject.file ? installing::PlanDiscProgram(disc, *subject.file,
                                                                  Preferring(installing::DesktopLanguages()))
                                    : installing::PlanFolders(disc, subject.folders);
        },
        [this, planned] {
            // Refused before anything is asked or written.
            if (!planned->plan)
                return View->Tell(NotUnpackedText(planned->refusal), true);
            const std::optional<std::string> dir = View->ChooseFolder();
            if (!dir)
                return;
            const std::optional<uint16_t> language = LanguageOf(*View, *planned->plan);
            if (!language)
                return;
            auto result = std::make_shared<installing::UnpackResult>();
            OffTheWindow(
                [planned, language = *language, dir = *dir, result] {
                    InstallPlan& plan = *planned->plan;
                    if (plan.kind == installing::PlanKind::EpocInstaller &&
                        language != plan.installers.front().language) {
                        Planned again = Replanned(plan, language, 0);
                        if (!again.plan) {
                            result->error = again.refusal;
                            return;
                        }
                        plan = std::move(*again.plan);
                    }
                    *result = installing::UnpackIntoFolder(plan, dir, installing::UnpackOptions{});
                },
                [this, planned, dir = *dir, result] {
                    if (result->Ok())
                        View->Tell(UnpackedText(*planned->plan, dir), false);
                    else
                        View->Tell(NotUnpackedText(result->error), true);
                });
        });
}

void InstallRoads::ToDevice(const std::string& discPath)
{
    if (!View || !Device)
        return;
    auto facts = std::make_shared<DeviceFacts>();
    auto planned = std::make_shared<Planned>();
    OffTheWindow(
        [&disc = disc_, device = Device, discPath, facts, planned] {
            *facts = device->Facts();
            if (!facts->error.empty())
                return;
            // The handheld asks in its own language first, then the user's.
            std::vector<uint16_t> languages;
            if (facts->language)
                languages.push_back(*facts->language);
            for (const uint16_t language : installing::DesktopLanguages())
                languages.push_back(language);
            *planned = installing::PlanDiscProgram(disc, discPath, Preferring(std::move(languages)));
        },
        [this, facts, planned] {
            if (!facts->error.empty())
                return View->Tell(facts->error, true);
            if (!planned->plan)
                return View->Tell(NotInstalledText(planned->refusal), true);
            const InstallPlan& plan = *planned->plan;
            const std::string name = ProgramName(plan);
            const std::optional<uint16_t> language = LanguageOf(*View, plan);
            if (!language)
                return;
            char drive = 0;
            if (plan.choosesDrive) {
                std::vector<char> writable;
                for (const DeviceDrive& each : facts->drives)
                    if (each.writable)
                        writable.push_back(each.letter);
                if (writable.empty())
                    return View->Tell(NoWritableDriveText(), true);
                const char planned = plan.installers.front().drive;
                const char proposed =
                    std::find(writable.begin(), writable.end(), planned) != writable.end() ? planned : writable.front();
                const std::optional<char> chosen = View->ChooseDrive(name, facts->drives, proposed);
                if (!chosen)
                    return;
                drive = *chosen;
            }
            InstallPlanned(planned, *language, drive, name, false);
        });
}

void InstallRoads::InstallPlanned(std::shared_ptr<Planned> planned, uint16_t language, char drive,
                                  const std::string& name, bool withoutRequisites)
{
    auto progress = std::make_shared<InstallProgress>("Установка на устройство: " + name);
    auto result = std::make_shared<DeviceResult>();
    std::erase_if(installs_, [](const std::weak_ptr<InstallProgress>& each) { return each.expired(); });
    installs_.push_back(progress);
    View->ShowProgress(progress);
    OffTheWindow(
        [device = Device, planned, language, drive, progress, result, withoutRequisites] {
            // Whatever happens, the install ends here: the progress goes.
            try {
                InstallPlan& plan = *planned->plan;
                if (plan.kind == installing::PlanKind::EpocInstaller &&
                    (language != plan.installers.front().language ||
                     (drive != 0 && drive != plan.installers.front().drive))) {
                    Planned again = Replanned(plan, language, drive);
                    if (!again.plan) {
                        result->message = NotInstalledText(again.refusal);
                        return;
                    }
                    plan = std::move(*again.plan);
                }
                *result = device->Install(
                    plan, [progress](const DeviceProgress& now) { progress->Set(now); }, progress->CancelFlag(),
                    withoutRequisites);
            } catch (const std::exception& error) {
                result->outcome = DeviceOutcome::Failed;
                result->message = NotInstalledText(error.what());
            }
        },
        [this, planned, language, drive, name, progress, result] {
            progress->End();
            // The device lacks what the program needs: as the handheld's own
            // installer does, the user says whether to install all the same.
            if (result->outcome == DeviceOutcome::Refused && !result->missingRequisites.empty()) {
                if (View->InstallAnyway(RequisitesQuestionText(name, result->missingRequisites)))
                    InstallPlanned(planned, language, drive, name, true);
                return;
            }
            View->Tell(DeviceResultText(*result), result->outcome != DeviceOutcome::Installed);
        });
}

void InstallRoads::CancelInstalls()
{
    for (const std::weak_ptr<InstallProgress>& each : installs_)
        if (const std::shared_ptr<InstallProgress> progress = each.lock())
            progress->Cancel();
}

std::string InstallRoads::DriveText(const DeviceDrive& drive)
{
    std::string text = std::string(1, drive.letter) + ":";
    if (!drive.name.empty())
        text += " " + drive.name;
    if (!drive.writable)
        return text + ", защищён от записи";
    return text + ", свободно " + CardSizeText(drive.free) + " из " + CardSizeText(drive.size);
}

std::string InstallRoads::UnpackedText(const InstallPlan& plan, const std::string& dir)
{
    std::string text = "Распаковано в папку " + dir + ": " + ProgramName(plan);
    if (plan.kind == installing::PlanKind::EpocInstaller) {
        const std::string code = installers::LanguageShortCode(plan.installers.front().language);
        if (!code.empty())
            text += " (" + code + ")";
    }
    return text + ".";
}

std::string InstallRoads::NotUnpackedText(const std::string& reason)
{
    return "Ничего не распаковано: " + reason;
}

std::string InstallRoads::NotInstalledText(const std::string& reason)
{
    return "Не установлено на устройство: " + reason;
}

std::string InstallRoads::RequisitesQuestionText(const std::string& program, const std::vector<std::string>& missing)
{
    std::string needed;
    for (const std::string& each : missing)
        needed += (needed.empty() ? "" : ", ") + each;
    return "«" + program + "» требует " + needed + ", а этого нет на устройстве. Установить всё равно?";
}

std::string InstallRoads::NoWritableDriveText()
{
    return "Не установлено на устройство: на нём нет диска, на который можно записать.";
}

std::string InstallRoads::DeviceResultText(const DeviceResult& result)
{
    std::string text = result.message;
    if (!result.leftOnDevice.empty()) {
        text += "\nОсталось на устройстве:";
        for (const std::string& path : result.leftOnDevice)
            text += "\n" + path;
    }
    return text;
}

}  // namespace browsing
