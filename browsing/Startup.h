#pragma once

#include <optional>

// What the program's start needs from the window toolkit.
class ShellHost {
public:
    virtual ~ShellHost() = default;

    virtual void InitializeApplication() = 0;
    // Reads the command line and settles on the disc's root; an exit code
    // when the program is to end at once (help, version, a bad argument).
    virtual std::optional<int> ChooseDisc() = 0;
    // Creates the main window; its creation hook runs MainFormLogic::FormCreate.
    virtual void CreateMainWindow() = 0;
    // Creates the screenshot window, hidden.
    virtual void CreateScreenshotWindow() = 0;
    // Shows the main window and runs until it closes; returns the exit code.
    virtual int RunMessageLoop() = 0;
};

// The program's start: the steps above, in that order; after ChooseDisc
// gives an exit code, no window is made.
int RunShell(ShellHost& host);
