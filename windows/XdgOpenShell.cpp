#include "windows/XdgOpenShell.h"

#include "platform/WatchedOpen.h"

void XdgOpenShell::Open(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place)
{
    platform::OpenWatched(target, kind, place);
}
