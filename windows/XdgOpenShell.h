#pragma once

#include <functional>
#include <string>

#include "browsing/ShellOpener.h"

// Opens targets with the desktop's associated program through xdg-open,
// watching the outcome (see platform/WatchedOpen.h).
class XdgOpenShell : public browsing::ShellOpener {
public:
    void Open(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place) override;
    void OpenOr(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place,
                std::function<void()> notOpened) override;
};
