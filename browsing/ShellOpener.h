#pragma once

#include <string>

// Asks the desktop to open a host file, folder or web address with its
// associated program. The result is never examined.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void Open(const std::string& target) = 0;  // UTF-8 host path or URL
};
