#pragma once

#include <functional>
#include <string>

namespace browsing {

// What a target is: it decides what the user is told when no program opens it.
enum class OpenTarget {
    Installer,   // a file to install on the handheld
    Folder,      // a folder of files to copy to the handheld
    WebAddress,  // an address for a web browser
};

// Where a target lives: on the disc itself (or the web), or in one of the
// shell's private copies, which go when the shell ends: the user who cannot
// open it is offered to keep a copy of their own.
enum class TargetPlace {
    Disc,
    PrivateCopy,         // out of a disc image
    CopyOfReadOnlyDisc,  // a file of a disc folder no program may write in, for one that writes beside it
};

// Whether the target is one of the shell's private copies.
inline bool IsPrivateCopy(TargetPlace place)
{
    return place != TargetPlace::Disc;
}

// Asks the desktop to open a host file, folder or web address with its
// associated program. The caller never waits for the outcome.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // `target` is a UTF-8 host path or URL.
    virtual void Open(const std::string& target, OpenTarget kind, TargetPlace place) = 0;
    // The same; when nothing opens it, `notOpened` runs on the window's
    // thread in place of the shell's own message (which an empty one leaves).
    virtual void OpenOr(const std::string& target, OpenTarget kind, TargetPlace place,
                        std::function<void()> notOpened) = 0;
};

}  // namespace browsing
