#include "windows/XdgOpenShell.h"

#include <utility>

#include "platform/WatchedOpen.h"

void XdgOpenShell::Open(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place)
{
    platform::OpenWatched(target, kind, place);
}

void XdgOpenShell::OpenOr(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place,
                          std::function<void()> notOpened)
{
    platform::OpenWatched(target, kind, place, std::move(notOpened));
}
