#pragma once

#include <string>

#include "browsing/ShellOpener.h"

// Opens targets with the desktop's associated program through xdg-open.
class XdgOpenShell : public ShellOpener {
public:
    void Open(const std::string& target) override;
};
