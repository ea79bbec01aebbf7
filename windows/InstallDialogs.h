#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "browsing/InstallView.h"

// Install's roads as the window shows them (browsing/InstallRoads.h): the
// box when nothing opened the installer, Install's menu, the folder, the
// language and the drive asked for, whether to install without what the
// device lacks, the install's progress and its outcome.
// The box, the menu, the progress and the outcome leave the window going;
// the choices are dialogs over it, answered before they return.
class InstallDialogs : public browsing::InstallView {
public:
    // Over `window`; the menu shows at the place given last (MenuAt), else
    // under `install`.
    InstallDialogs(QWidget& window, QWidget& install);

    // Where the next menu shows: where the right button was pressed, or
    // under Install for the keyboard's menu key, its first entry then
    // highlighted for Return to take.
    void MenuAt(QPoint global, bool keyboard)
    {
        menuAt_ = global;
        menuByKeyboard_ = keyboard;
    }

    // The texts of the roads, as the box's buttons and the menu's entries show them.
    static QString RoadText(browsing::Road road);

    void OfferRoads(const browsing::RoadsOffer& offer, std::function<void(browsing::Road)> chosen) override;
    std::optional<std::string> ChooseFolder() override;
    std::optional<uint16_t> ChooseLanguage(const std::string& program,
                                           const std::vector<browsing::LanguageOffered>& languages) override;
    std::optional<char> ChooseDrive(const std::string& program, const std::vector<browsing::DeviceDrive>& drives,
                                    char proposed) override;
    bool InstallAnyway(const std::string& question) override;
    void ShowProgress(std::shared_ptr<browsing::InstallProgress> progress) override;
    void Tell(const std::string& text, bool failure) override;
    void SaveCopy(const std::string& copy) override;

private:
    void ShowBox(const browsing::RoadsOffer& offer, const std::function<void(browsing::Road)>& chosen);
    void ShowMenu(const browsing::RoadsOffer& offer, const std::function<void(browsing::Road)>& chosen);

    QWidget& window_;
    QWidget& install_;
    std::optional<QPoint> menuAt_;
    bool menuByKeyboard_ = false;
};
