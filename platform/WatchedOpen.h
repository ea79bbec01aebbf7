#pragma once

#include <functional>
#include <string>

#include <QString>

#include "browsing/ShellOpener.h"

class QWidget;

namespace platform {

// Hands `target` (a UTF-8 host path or URL) to xdg-open as its one argument,
// without a shell, and returns at once. The outcome is watched: when xdg-open
// cannot start or fails, the file manager is asked to show the file or folder;
// when none answers, and always for a web address, a message box says what to
// do with the target. A private copy out of a disc image (`place`) is offered
// to be saved where the user keeps it, or shown in its folder. An xdg-open
// still running at exit is left to finish.
//
// xdg-open may exit 0 having opened nothing: a desktop it recognises whose
// own opener is missing or unknown to it runs nothing, and its generic road
// can only succeed through a program registered for the file's type. So for
// a file or folder, after xdg-open's 0 the desktop's database is asked
// (xdg-mime query filetype, then query default): when it names no
// application for the type, the open counts as failed. When xdg-mime is
// missing or cannot say, xdg-open's 0 stands.
//
// The pointer shows the program busy from the start until the outcome is
// known (at most a few seconds: an opener that waits for the program it
// started is an outcome seen on the screen).
//
// With `notOpened`, that runs in place of the message box when nothing
// opened the target (Install's roads, browsing/InstallRoads.h).
void OpenWatched(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place,
                 std::function<void()> notOpened = {});

// What the message box says when nothing opened `target`.
QString NotOpenedText(const QString& target, browsing::OpenTarget kind, browsing::TargetPlace place);

// Copies the private copy `target` (a file, or a folder with all below it)
// to where the user asks, by default their downloads folder; a failure is
// said in a box over `parent`. The copy is theirs: the shell never removes it.
void SaveCopy(const QString& target, QWidget* parent);

// How many opens are still being watched: their xdg-open or file manager has
// not answered yet.
int OpensBeingWatched();

}  // namespace platform
