#pragma once

#include <string>

#include "browsing/ShellOpener.h"

// Opens targets with the desktop's associated program through xdg-open,
// watching the outcome (see platform/WatchedOpen.h).
class XdgOpenShell : public ShellOpener {
public:
    void Open(const std::string& target, OpenTarget kind, TargetPlace place) override;
};
