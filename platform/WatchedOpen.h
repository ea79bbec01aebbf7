#pragma once

#include <string>

#include "browsing/ShellOpener.h"

namespace platform {

// Hands `target` (a UTF-8 host path or URL) to xdg-open as its one argument,
// without a shell, and returns at once. The outcome is watched: when xdg-open
// cannot start or fails, the file manager is asked to show the file or folder;
// when none answers, and always for a web address, a message box says what to
// do with the target. An xdg-open still running at exit is left to finish.
void OpenWatched(const std::string& target, OpenTarget kind);

// How many opens are still being watched: their xdg-open or file manager has
// not answered yet.
int OpensBeingWatched();

}  // namespace platform
