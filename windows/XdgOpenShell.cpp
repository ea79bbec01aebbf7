#include "windows/XdgOpenShell.h"

#include "platform/WatchedOpen.h"

void XdgOpenShell::Open(const std::string& target, OpenTarget kind, TargetPlace place)
{
    platform::OpenWatched(target, kind, place);
}
