#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/Startup.h"

namespace {

class RecordingHost : public ShellHost {
public:
    std::vector<std::string> calls;
    int exitCode = 0;

    void InitializeApplication() override { calls.push_back("initialize"); }
    void CreateMainWindow() override { calls.push_back("main window"); }
    void CreateScreenshotWindow() override { calls.push_back("screenshot window"); }
    int RunMessageLoop() override
    {
        calls.push_back("loop");
        return exitCode;
    }
};

TEST(RunShell, StartsInOrderAndReturnsTheLoopsExitCode)
{
    RecordingHost host;
    host.exitCode = 3;
    EXPECT_EQ(RunShell(host), 3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"initialize", "main window", "screenshot window", "loop"}));
}

}  // namespace
