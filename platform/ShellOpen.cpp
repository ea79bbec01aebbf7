/*
 * Hands the target and its kind straight on to OpenWatched.
 */
#include "platform/ShellOpen.h"

#include "platform/WatchedOpen.h"

namespace platform {

void XdgOpenShell::Open(const std::string& target, OpenTarget kind)
{
    OpenWatched(target, kind);
}

}  // namespace platform
