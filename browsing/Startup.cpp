#include "browsing/Startup.h"

int RunShell(ShellHost& host)
{
    host.InitializeApplication();
    if (const std::optional<int> exitCode = host.ChooseDisc())
        return *exitCode;
    host.CreateMainWindow();
    host.CreateScreenshotWindow();
    return host.RunMessageLoop();
}
