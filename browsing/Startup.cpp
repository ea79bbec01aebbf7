#include "browsing/Startup.h"

int RunShell(ShellHost& host)
{
    host.InitializeApplication();
    host.CreateMainWindow();
    host.CreateScreenshotWindow();
    return host.RunMessageLoop();
}
