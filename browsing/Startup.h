#pragma once

// What the program's start needs from the window toolkit.
class ShellHost {
public:
    virtual ~ShellHost() = default;

    virtual void InitializeApplication() = 0;
    // Creates the main window; its creation hook runs MainFormLogic::FormCreate.
    virtual void CreateMainWindow() = 0;
    // Creates the screenshot window, hidden.
    virtual void CreateScreenshotWindow() = 0;
    // Shows the main window and runs until it closes; returns the exit code.
    virtual int RunMessageLoop() = 0;
};

// The program's start: the four steps above, in that order.
int RunShell(ShellHost& host);
