#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browsing/Startup.h"

namespace {

class RecordingHost : public ShellHost {
public:
    std::vector<std::string> calls;
    int exitCode = 0;
    std::optional<int> earlyExit;

    void InitializeApplication() override { calls.push_back("initialize"); }
    std::optional<int> ChooseDisc() override
    {
        calls.push_back("disc");
        return earlyExit;
    }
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
    EXPECT_EQ(host.calls, (std::vector<std::string>{"initialize", "disc", "main window", "screenshot window", "loop"}));
}

TEST(RunShell, EndsBeforeAnyWindowWhenTheCommandLineSaysSo)
{
    for (int code : {0, 2}) {
        RecordingHost host;
        host.earlyExit = code;
        EXPECT_EQ(RunShell(host), code);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"initialize", "disc"}));
    }
}

}  // namespace
