#pragma once

#include <string>

#include "windows/CommandLine.h"

// Says a start-up failure where the user will see it: always on standard
// error, led by the program's name; and in a box as well when the program
// was started from a desktop (StartedFromDesktop) and a display can be
// reached. Gives the exit code. Makes the application object for the box
// only when there is none yet. `desktopFile` is the desktop entry's file name.
int ReportStartupFailure(int argc, char** argv, const std::string& program, const DiscChoice& failure,
                         const std::string& desktopFile);

// True when standard error reaches no one who reads it: it is not a
// terminal, or the desktop launched the program from its entry (GLib's
// launchers name the entry in GIO_LAUNCHED_DESKTOP_FILE). `desktopFile` is
// the entry's file name.
bool StartedFromDesktop(const std::string& desktopFile);
