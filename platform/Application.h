#pragma once

#include <functional>
#include <string>

// Our stand-in for the application object's services: its title and the one
// place where errors escaping an event handler are reported.
namespace platform {

// The executable's file name up to its first dot, every character after the
// first in lower case ("/x/AUTORUN.EXE" -> "Autorun").
std::string ApplicationTitle(const std::string& executablePath);

// The message as shown: a full stop appended when its last character sorts
// after '.' (a letter or digit, not a closing parenthesis).
std::string ErrorBoxText(const std::string& message);

// Sets the title used by error boxes (and the taskbar); called once at start-up.
void SetApplicationTitle(const std::string& title);
// The title set last, for the program's other message boxes.
std::string CurrentApplicationTitle();

// Runs an event handler; any exception that escapes it is shown in a modal
// error box (ErrorBoxText of its message, the application title, the error
// icon, OK) and the program carries on. Messages are Windows-1251 bytes.
void Guarded(const std::function<void()>& handler);

}  // namespace platform
