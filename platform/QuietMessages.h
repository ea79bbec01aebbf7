#pragma once

#include <QString>

namespace platform {

// True for what Qt and its web engine print about the set-up this program
// chose on purpose, which a user can do nothing about: a window drawn in
// software has no GL context to share ("initialized from a plugin", "No
// suitable graphics backend found", the platform's "Cannot create platform
// OpenGL context"), and the engine's sandbox is off when running as root.
bool IsSetUpMessage(const QString& message);

// Routes those messages, for the rest of the run, to the category
// "discshell.setup" (info, off unless QT_LOGGING_RULES turns it on), so
// that standard error stays quiet in a normal run. Every other message goes
// where it went before. Called once, before the application exists.
void RouteSetUpMessages();

}  // namespace platform
