#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Drives the X server the way a user does: real pointer moves and button
// presses through the XTEST extension, key strokes typed by `xdotool key`,
// and reads back what the screen shows.
namespace e2e {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect& other) const = default;
};

// Pixels of a screen area, 0xRRGGBB, top row first.
struct Shot {
    Rect area;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * area.width + x]; }
    bool operator==(const Shot& other) const = default;
};

struct TopWindow {
    Window id = 0;
    Rect geometry;  // in root coordinates
    // With a window manager, the frame it put the window in; without one,
    // the same as `geometry`.
    Rect frame;
    std::string title;
    // A window no window manager manages (override-redirect): a popup such
    // as a menu, a completion list or a hint, never a dialog.
    bool popup = false;
};

class X11Driver {
public:
    X11Driver();
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    // Mapped top-level windows of the process `pid`, in frames of a window
    // manager or not.
    std::vector<TopWindow> WindowsOf(int pid);

    void MoveTo(int x, int y);
    // Button 1 is the left one, 3 the right one.
    void Click(int x, int y, unsigned button = 1);
    void PressKey(unsigned long keysym);
    // A key pressed while a modifier key (XK_Control_L...) is held down.
    void PressKey(unsigned long modifier, unsigned long keysym);
    // What a window manager sends when the user clicks the close box or
    // presses Alt+F4.
    void RequestClose(Window window);
    // What a window manager does for a window that appears: gives it the
    // keyboard.
    void GiveFocus(Window window);

    Shot Capture(const Rect& area);

    // A plain window of colour `rgb` over `area`, kept by no one (no save
    // under): once it goes, what lay under it shows again only when its
    // program paints it anew.
    Window Cover(const Rect& area, uint32_t rgb);
    void Uncover(Window cover);

private:
    void BindKey(unsigned long keysym);

    Display* display_;
    std::set<unsigned long> bound_;
};

// Asks a window what a window manager asks to learn whether its program
// still answers (_NET_WM_PING), on a connection of its own: only a program
// whose event loop runs answers.
class Pinger {
public:
    Pinger();
    ~Pinger();
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    // True once the answer has come back within `timeout`.
    bool Ping(Window window, std::chrono::milliseconds timeout);

private:
    Display* display_;
    Atom protocols_;
    Atom ping_;
    long stamp_ = 1000;
};

// Polls `condition` every 50 ms until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A 24-bit uncompressed Windows bitmap, as 0xRRGGBB pixels top row first.
Shot LoadBmp24(const std::string& path);

// The shot as a PPM picture at `path`, for looking into a failure; its
// absolute path is printed on standard error.
void SavePpm(const Shot& shot, const std::string& path);

}  // namespace e2e
