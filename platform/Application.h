#pragma once

#include <functional>
#include <string>

// The program's title and the error box: every error the user sees is shown
// from here, with that title.
namespace platform {

// The executable's file name up to its first dot, every character after the
// first in lower case ("/x/AUTORUN.EXE" -> "Autorun").
std::string ApplicationTitle(const std::string& executablePath);

// The message (UTF-8) as shown: a full stop appended when its last character
// sorts after '.' (a letter or digit, not a closing parenthesis).
std::string ErrorBoxText(const std::string& message);

// Sets the title used by error boxes (and the taskbar); called once at start-up.
void SetApplicationTitle(const std::string& title);
// The title set last, for the program's other message boxes.
std::string CurrentApplicationTitle();

// Shows a message in a modal error box (ErrorBoxText of the message, the
// application title, the error icon, OK) and returns when the user closes
// it. Messages are UTF-8 text, as every message inside the program is.
void ShowError(const std::string& message);

// Runs an event handler; an exception that escapes it ends the handler there
// and its message is shown with ShowError, then the program carries on.
void RunShowingErrors(const std::function<void()>& handler);

}  // namespace platform
