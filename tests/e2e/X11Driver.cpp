/*
 * Finds a process's windows on an X display, sends them input and reads the screen's pixels back.
 * Pointer events go through XTEST on the driver's own connection, while keys are typed by a
 * separate xdotool process, so changes to the keyboard map or the focus must have reached the
 * server before a key is sent; XSync sees to that. Failed X requests do not end the process once a
 * driver exists, and show up as return values instead. Pinger uses a second connection, so the
 * events it selects and drains stay apart from the driver's. The remaining functions poll a
 * condition and move pictures between files and the pixel layout that Capture() produces.
 */
#include "X11Driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Reads at most 4096 units of 32 bits, which is 16 KB. A property that is absent gives nullopt;
// one of another type than asked for comes back with no items, so callers check the size.
std::optional<std::vector<unsigned char>> Property(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, atom, 0, 4096, False, type, &actualType, &format, &count, &remaining,
                           &data) != Success ||
        !data)
        return std::nullopt;
    // Xlib hands out 32-bit items as an array of long, whatever the size of long: one item takes 8
    // bytes where long has 8, while a five-byte title in format 8 takes 5.
    const size_t bytes = format == 32 ? count * sizeof(long) : count * (format / 8);
    std::vector<unsigned char> result(data, data + bytes);
    XFree(data);
    if (actualType == None)
        return std::nullopt;
    return result;
}

// Real key and button events are slow to reach the program; a short pause
// between press and release is what a hand gives too.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

// `xdotool key NAME` on the driver's display; the test stops if it fails.
void XdotoolKey(const std::string& name)
{
    std::vector<std::string> args = {"xdotool", "key", name};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    // Waiting for xdotool to end keeps strokes in order, and its exit code is the only sign that a
    // key failed. It inherits the environment, and with it the display that XOpenDisplay(nullptr)
    // picks.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("xdotool key " + name + " failed");
    Pause();
}

}  // namespace

// Windows come and go while we look at them; a request about one that has
// just gone fails, which is no reason to end the test.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

X11Driver::X11Driver() : display_(XOpenDisplay(nullptr))
{
    // The handler holds for the whole process, so it covers a Pinger's connection too. Xlib's
    // default one would end the process on the first failed request.
    XSetErrorHandler(IgnoreError);
    if (!display_)
        throw std::runtime_error("cannot open the X display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
}

X11Driver::~X11Driver()
{
    XCloseDisplay(display_);
}

namespace {

// The process a window belongs to, from its _NET_WM_PID.
std::optional<long> WindowPid(Display* display, Window window)
{
    const auto pidBytes = Property(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (!pidBytes || pidBytes->size() < sizeof(long))
        return std::nullopt;
    long pid = 0;
    std::memcpy(&pid, pidBytes->data(), sizeof pid);
    return pid;
}

// The client window of a top-level: the window itself without a window
// manager; with one, the window it was put into a frame as.
Window ClientOf(Display* display, Window window, int depth = 0)
{
    // The search goes depth first and stops at the first window that names a process, at most
    // three levels below the top-level. 0 means that none was found.
    if (WindowPid(display, window) || depth == 3)
        return WindowPid(display, window) ? window : 0;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window client = 0;
    if (XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !client; ++i)
            client = ClientOf(display, children[i], depth + 1);
        if (children)
            XFree(children);
    }
    return client;
}

}  // namespace

std::vector<TopWindow> X11Driver::WindowsOf(int pid)
{
    std::vector<TopWindow> result;
    Window root = DefaultRootWindow(display_);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &rootReturn, &parent, &children, &count))
        return result;
    // XQueryTree lists the children from the bottom of the stack to the top, so the result has the
    // topmost window last.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes frameAttributes;
        if (!XGetWindowAttributes(display_, children[i], &frameAttributes) || frameAttributes.map_state != IsViewable)
            continue;
        // Equals children[i] when that window carries the pid itself, as it does without a frame
        // around it.
        const Window client = ClientOf(display_, children[i]);
        XWindowAttributes attributes;
        if (!client || WindowPid(display_, client) != pid || !XGetWindowAttributes(display_, client, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        TopWindow window;
        window.id = client;
        int x = 0, y = 0;
        Window child = 0;
        // The client's own x and y are relative to its parent, which may be a frame, so its corner
        // is translated to root coordinates.
        XTranslateCoordinates(display_, client, root, 0, 0, &x, &y, &child);
        window.geometry = Rect{x, y, attributes.width, attributes.height};
        // X reports width and height without the border, while x and y are the border's outer
        // corner: 100 wide with a border of 1 takes up 102.
        window.frame =
            Rect{frameAttributes.x, frameAttributes.y, frameAttributes.width + 2 * frameAttributes.border_width,
                 frameAttributes.height + 2 * frameAttributes.border_width};
        window.popup = attributes.override_redirect;
        if (auto title = Property(display_, client, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False)))
            window.title.assign(title->begin(), title->end());
        result.push_back(window);
    }
    if (children)
        XFree(children);
    return result;
}

void X11Driver::MoveTo(int x, int y)
{
    // Screen -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
    Pause();
}

// The pointer is moved first because XTEST button events carry no position: they land where the
// pointer is.
void X11Driver::Click(int x, int y, unsigned button)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
    Pause();
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
    Pause();
}

// Keys go in as a user's scripted keys would: through `xdotool key`, which
// types into whatever has the keyboard.
// A key the keyboard map lacks (a Cyrillic letter on the server's US map)
// is bound for good to a keycode that has none. xdotool would bind it for
// its stroke alone and unbind it at once; a loaded program that reads the
// map only after the unbinding takes the stroke for no key at all.
void X11Driver::BindKey(unsigned long keysym)
{
    // Xlib's copy of the map is not brought up to date here: the keys bound are kept.
    if (bound_.count(keysym) || XKeysymToKeycode(display_, keysym) != 0)
        return;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display_, &first, &last);
    // The map has one row of perCode keysyms for each keycode, starting at `first`. With codes
    // from 8 and 7 keysyms each, code 10 starts at entry 14.
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (!map)
        throw std::runtime_error("cannot read the keyboard map");
    int spare = 0;
    // Searches from the highest code down for one whose whole row is empty, so that no key in use
    // loses its meaning.
    for (int code = last; code >= first && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i)
            empty = map[(code - first) * perCode + i] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    if (!spare)
        throw std::runtime_error(std::string("no free keycode for ") + XKeysymToString(keysym));
    // The same keysym fills the plain and the shifted place, so Shift does not change what the key
    // gives.
    KeySym bound[] = {keysym, keysym};
    XChangeKeyboardMapping(display_, spare, 2, bound, 1);
    // xdotool reads the map over another connection, so the server must have the new binding
    // before it starts.
    XSync(display_, False);
    bound_.insert(keysym);
}

void X11Driver::PressKey(unsigned long keysym)
{
    BindKey(keysym);
    XdotoolKey(XKeysymToString(keysym));
}

// Only `keysym` is bound when missing; the modifier must already be on the keyboard. The two are
// joined into a name such as "Control_L+a".
void X11Driver::PressKey(unsigned long modifier, unsigned long keysym)
{
    BindKey(keysym);
    XdotoolKey(std::string(XKeysymToString(modifier)) + "+" + XKeysymToString(keysym));
}

void X11Driver::RequestClose(Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. It is a request
    // only: this returns without waiting for the window to close.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// A window that is not viewable cannot take the focus; the server's error is then swallowed by
// IgnoreError and the focus stays where it was.
void X11Driver::GiveFocus(Window window)
{
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

Window X11Driver::Cover(const Rect& area, uint32_t rgb)
{
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the cover, so it lies exactly over `area`. The
    // server fills it with the background pixel, so no drawing code is needed.
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    attributes.save_under = False;
    const Window cover =
        XCreateWindow(display_, DefaultRootWindow(display_), area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWSaveUnder, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    return cover;
}

void X11Driver::Uncover(Window cover)
{
    XDestroyWindow(display_, cover);
    XSync(display_, False);
}

Shot X11Driver::Capture(const Rect& area)
{
    Shot shot;
    shot.area = area;
    // Reading from the root window takes in whatever windows are visible there. An area that
    // reaches off the screen makes the request fail, which gives a null image.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("XGetImage failed");
    shot.pixels.reserve(static_cast<size_t>(area.width) * area.height);
    // Row by row from the top, the order Shot::At() counts on; the mask drops bits above the 24 of
    // colour.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            shot.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return shot;
}

Pinger::Pinger() : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        throw std::runtime_error("no X display");
    // Qt answers to the root window, for whoever listens to its structure.
    XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask | SubstructureNotifyMask);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
}

Pinger::~Pinger()
{
    XCloseDisplay(display_);
}

bool Pinger::Ping(Window window, std::chrono::milliseconds timeout)
{
    // Each ping has its own stamp, so a late answer to an earlier one is not taken for this one:
    // if 1001 timed out, its answer is skipped while 1002 is awaited.
    const long stamp = ++stamp_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < timeout) {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending;
        // otherwise the timeout would not hold. Other events from the root window are read and
        // dropped.
        while (XPending(display_)) {
            XEvent answer;
            XNextEvent(display_, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols_ &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping_ && answer.xclient.data.l[1] == stamp)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so the condition runs at least once, even with a timeout of 0,
        // and once more after the last sleep. The wait can therefore overrun by about one pause.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Shot LoadBmp24(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                     bytes.at(at + 3) << 24);
    };
    // 54 bytes are the 14 of the file header and the 40 of the info header, so the fixed offsets
    // read below exist. Pixel data that is cut short makes at() throw std::out_of_range.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (bytes[28] | bytes[29] << 8) != 24)
        throw std::runtime_error("not a 24-bit bitmap: " + path);
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes up 16.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    Shot shot;
    shot.area = Rect{0, 0, width, height};
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first, so y = 0 reads the last row; within a pixel the
        // bytes are blue, green, red.
        const size_t row = offset + static_cast<size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const size_t at = row + static_cast<size_t>(x) * 3;
            shot.pixels.push_back(bytes.at(at + 2) << 16 | bytes.at(at + 1) << 8 | bytes.at(at));
        }
    }
    return shot;
}

// The header gives the size from `area`, so `pixels` must hold exactly width times height entries.
// Three raw bytes follow for each, red first.
void SavePpm(const Shot& shot, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << shot.area.width << ' ' << shot.area.height << "\n255\n";
    for (uint32_t pixel : shot.pixels)
        out << char(pixel >> 16 & 0xFF) << char(pixel >> 8 & 0xFF) << char(pixel & 0xFF);
    std::fprintf(stderr, "the screen at the failure: %s\n", std::filesystem::absolute(path).string().c_str());
}

}  // namespace e2e
