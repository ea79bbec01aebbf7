#pragma once

// Install's roads without a window or a handheld: the window's part
// answered as the test says and recorded, and a device that answers as the
// test says and keeps what it was given.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/DeviceRoad.h"
#include "browsing/InstallView.h"
#include "installing/InstallPlan.h"

// Records each offer, choice and outcome; each choice answers with what the
// test put in, nothing (cancelled) when it put in nothing.
class FakeInstallView : public browsing::InstallView {
public:
    struct Offered {
        browsing::RoadsOffer offer;
        std::function<void(browsing::Road)> chosen;
    };
    std::vector<Offered> offers;
    std::optional<std::string> folder;  // ChooseFolder's answer
    std::optional<uint16_t> language;   // ChooseLanguage's answer
    std::optional<char> drive;          // ChooseDrive's answer
    std::vector<std::string> calls;     // every choice asked, in order
    std::vector<browsing::LanguageOffered> languagesOffered;
    std::vector<browsing::DeviceDrive> drivesOffered;
    char proposedDrive = 0;
    std::vector<std::shared_ptr<browsing::InstallProgress>> progress;
    struct Told {
        std::string text;
        bool failure = false;
    };
    std::vector<Told> told;
    std::vector<std::string> saved;
    bool installAnyway = false;  // InstallAnyway's answer
    std::vector<std::string> questions;

    void OfferRoads(const browsing::RoadsOffer& offer, std::function<void(browsing::Road)> chosen) override
    {
        calls.push_back(offer.shown == browsing::RoadsOffer::Shown::Box ? "box" : "menu");
        offers.push_back({offer, std::move(chosen)});
    }
    std::optional<std::string> ChooseFolder() override
    {
        calls.push_back("folder");
        return folder;
    }
    std::optional<uint16_t> ChooseLanguage(const std::string&,
                                           const std::vector<browsing::LanguageOffered>& languages) override
    {
        calls.push_back("language");
        languagesOffered = languages;
        return language;
    }
    std::optional<char> ChooseDrive(const std::string&, const std::vector<browsing::DeviceDrive>& drives,
                                    char proposed) override
    {
        calls.push_back("drive");
        drivesOffered = drives;
        proposedDrive = proposed;
        return drive;
    }
    bool InstallAnyway(const std::string& question) override
    {
        calls.push_back("anyway");
        questions.push_back(question);
        return installAnyway;
    }
    void ShowProgress(std::shared_ptr<browsing::InstallProgress> shown) override
    {
        calls.push_back("progress");
        progress.push_back(std::move(shown));
    }
    void Tell(const std::string& text, bool failure) override { told.push_back({text, failure}); }
    void SaveCopy(const std::string& copy) override { saved.push_back(copy); }

    // The roads of the last offer.
    std::vector<browsing::Road> Roads() const
    {
        return offers.empty() ? std::vector<browsing::Road>{} : offers.back().offer.roads;
    }
};

// A handheld that answers the probe and tells its facts as set, and keeps
// each plan it is given; its install runs `whileInstalling` (with the
// progress callback and the cancel flag) and then answers `result`, or,
// while it `lacks` requisites and was not told to install without them, a
// refusal naming them.
class FakeDeviceRoad : public browsing::DeviceRoad {
public:
    browsing::DeviceProbe probe{browsing::DeviceAnswer::Epoc, "Отвечает Series 5"};
    browsing::DeviceFacts facts;
    browsing::DeviceResult result{browsing::DeviceOutcome::Installed, "Установлено на устройство: Foxes", {}, {}};
    std::function<void(const std::function<void(const browsing::DeviceProgress&)>&, const std::atomic<bool>&)>
        whileInstalling;
    std::vector<std::string> lacks;
    std::vector<installing::InstallPlan> installed;
    std::vector<bool> withoutRequisites;  // each install's
    int probes = 0;
    bool cancelSeen = false;

    browsing::DeviceProbe Probe() override
    {
        ++probes;
        return probe;
    }
    browsing::DeviceFacts Facts() override { return facts; }
    browsing::DeviceResult Install(const installing::InstallPlan& plan,
                                   const std::function<void(const browsing::DeviceProgress&)>& progress,
                                   const std::atomic<bool>& cancel, bool without) override
    {
        installed.push_back(plan);
        withoutRequisites.push_back(without);
        if (!lacks.empty() && !without)
            return {browsing::DeviceOutcome::Refused, "Сначала установите на устройство: …", {}, lacks};
        if (whileInstalling)
            whileInstalling(progress, cancel);
        cancelSeen = cancel;
        return result;
    }
};
