#pragma once

#include <QProcessEnvironment>

namespace platform {

// Sets, before the application exists, what Qt and the web engine read when
// they start: everything drawn in software (no GL driver is loaded), the
// engine's set-up report silenced, its sandbox off when running as root
// (which it refuses), and one helper process fewer (see the .cpp). A value
// the user has set already stays, and flags the user gives the engine stay
// beside ours.
void PrepareWebEngine();

// The environment for the programs the shell starts for the user (what
// xdg-open opens, and the shell itself started again): the user's own, as it
// was before PrepareWebEngine, so that they draw and sandbox as they would.
QProcessEnvironment EnvironmentForOtherPrograms();

}  // namespace platform
