#pragma once

#include <string>

// What a target is: it decides what the user is told when no program opens it.
enum class OpenTarget {
    Installer,   // a file to install on the handheld
    Folder,      // a folder of files to copy to the handheld
    WebAddress,  // an address for a web browser
};

// Asks the desktop to open a host file, folder or web address with its
// associated program. The caller never waits for the outcome.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void Open(const std::string& target, OpenTarget kind) = 0;  // UTF-8 host path or URL
};
