// The real program on the sample disc, driven with real pointer clicks and
// key strokes on its own X server, checked by what the screen shows.
#include <gtest/gtest.h>

// Before the X headers: their macro None would replace an enumerator of ours.
#include "browsing/ProgramCard.h"
#include "installers/ProgramDetails.h"
#include "installing/DeviceInstall.h"
#include "installing/InstallPlan.h"
#include "installing/UnpackFixtures.h"
#include "support/RefusedPort.h"
#include "support/simdevice/SimulatedDevice.h"

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "shelf/TestShelf.h"
#include "ScreenAreas.h"
#include "X11Driver.h"
#include "support/DesktopStandIns.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/PrivateSessionBus.h"

namespace {

using namespace std::chrono_literals;
using e2e::Rect;
using e2e::Shot;
using namespace e2e;

// Where a dark pixel occurs, as a box within the shot.
Rect DarkBox(const Shot& shot)
{
    int left = shot.area.width, top = shot.area.height, right = -1, bottom = -1;
    for (int y = 0; y < shot.area.height; ++y)
        for (int x = 0; x < shot.area.width; ++x)
            if (Luminance(shot.At(x, y)) < 100) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

// The card's icon box as the screen should show `icon` over the bare band
// (`band`, the box before any card): the icon enlarged by the card's whole
// number of pixels, in the middle, the band showing where its mask leaves
// it out. Only an icon whose mask is all or nothing (a one-bit mask) comes
// out so exactly; nothing for another.
std::optional<Shot> IconOnBand(const Shot& band, const pictures::Image& icon)
{
    const int scale = browsing::CardIconScale(icon.width, icon.height, band.area.width, 1.0);
    const int left = (band.area.width - icon.width * scale) / 2;
    const int top = (band.area.height - icon.height * scale) / 2;
    Shot shown = band;
    for (int y = 0; y < icon.height * scale; ++y)
        for (int x = 0; x < icon.width * scale; ++x) {
            const uint32_t pixel = icon.At(x / scale, y / scale);
            if (pixel >> 24 != 0 && pixel >> 24 != 0xFF)
                return std::nullopt;
            if (pixel >> 24 == 0xFF)
                shown.pixels[static_cast<size_t>(top + y) * band.area.width + left + x] = pixel & 0xFFFFFF;
        }
    return shown;
}

// The card of the sample disc's Card Tower, from its installer.
std::vector<std::string> CardTowersCard()
{
    return {"Карточная башня",
            "Версия: 1.15",
            "Языки: EN, RU",
            "Размер: " + browsing::CardSizeText(std::filesystem::file_size(SAMPLE_DISC_DIR "/Coll/cardtower.sis")),
            "Система: EPOC32",
            "EPOC R5"};
}

// What the card reads of a file of the sample disc.
installers::ProgramDetails SampleDetails(const std::string& discPath)
{
    const std::string bytes = disc_images::ReadAll(std::filesystem::path(SAMPLE_DISC_DIR) / discPath);
    return installers::ReadProgramDetails(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A link of the page shown, as the accessibility tree has it: its text and
// its box on the screen. Links are found so, by what they are: counting rows
// of the link colour told a link that wraps onto two lines, as it does in
// narrower fonts, from two links.
struct PageLink {
    std::string name;
    Rect box;

    bool operator==(const PageLink& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageLink& link)
{
    return out << '"' << link.name << "\" at " << link.box.x << ',' << link.box.y << ' ' << link.box.width << 'x'
               << link.box.height;
}

// The links of the sample disc's article index, of its article on
// installing, and of About.
const std::vector<std::string> kIndexLinks{"Как устанавливать программы с диска", "Three platforms, one collection",
                                           "Как сберечь батарейки"};
const std::vector<std::string> kInstallingLinks{"Card Tower", "К списку статей"};
const std::vector<std::string> kAboutLinks{"www.example.com"};

std::vector<std::string> Names(const std::vector<PageLink>& links)
{
    std::vector<std::string> names;
    for (const PageLink& link : links)
        names.push_back(link.name);
    return names;
}

// A host path as a file:// URI: every byte but unreserved ones and the
// slashes percent-encoded.
std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

class AutorunEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/e2eXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work_ = pattern;
        std::filesystem::create_directories(work_ / "bin");
        std::filesystem::create_directories(work_ / "cwd");
        record_ = work_ / "xdg-open.args";
        mimeRecord_ = work_ / "xdg-mime.calls";
        fileManagerRecord_ = work_ / "file-manager.calls";
        // The stand-in records its arguments, NUL-separated, one call per file;
        // it fails, as with no program for the file, once xdg-open.fails exists.
        test_support::WriteScript(work_ / "bin", "xdg-open",
                                  "n=0; while [ -e '" + record_.string() + ".'$n ]; do n=$((n+1)); done\n" +
                                      "printf '%s\\0' \"$@\" > '" + record_.string() + ".tmp'\n" + "mv '" +
                                      record_.string() + ".tmp' '" + record_.string() + ".'$n\n" + "if [ -e '" +
                                      (work_ / "xdg-open.fails").string() + "' ]; then exit 4; fi");
        // What xdg-open opened, its program is registered for: the desktop's
        // database says so, and notes that it was asked.
        test_support::WriteXdgMime(work_ / "bin", "installer.desktop", mimeRecord_);
    }

    void TearDown() override
    {
        if (HasFailure()) {
            SaveScreen("e2e-failure.ppm");
            if (program_)
                std::fprintf(stderr, "--- program output ---\n%s\n", program_->LogTail().c_str());
        }
        program_.reset();
        fileManager_.reset();
        accessibilityBus_.reset();
        bus_.reset();
        if (oldBusAddress_)
            setenv("DBUS_SESSION_BUS_ADDRESS", oldBusAddress_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ignored;
        std::filesystem::remove_all(work_, ignored);
    }

    // The whole screen as a PPM picture, for looking into a failure.
    void SaveScreen(const std::string& path) { e2e::SavePpm(x_.Capture(Rect{0, 0, 1280, 1024}), path); }

    // Started away from the disc: the root comes from the argument alone.
    void Start(const std::string& root = SAMPLE_DISC_DIR) { StartOn({root}); }
    void StartOn(const std::vector<std::string>& arguments)
    {
        program_ = std::make_unique<e2e::ProgramProcess>(AUTORUN_EXE, arguments, work_ / "cwd", work_ / "bin",
                                                         work_ / "autorun.log");
    }

    // Waits for the 800 x 600 main window and notes where it is.
    void FindMainWindow()
    {
        std::optional<e2e::TopWindow> mainWindow;
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
                    if (window.geometry.width == 800 && window.geometry.height == 600)
                        mainWindow = window;
                return mainWindow.has_value();
            },
            60s))
            << "the main window never appeared";
        main_ = mainWindow->geometry;
        mainId_ = mainWindow->id;
    }

    // The calls the stand-in xdg-open received, each as its argument list.
    std::vector<std::vector<std::string>> ShellCalls() const
    {
        std::vector<std::vector<std::string>> calls;
        for (int n = 0;; ++n) {
            std::ifstream in(record_.string() + "." + std::to_string(n), std::ios::binary);
            if (!in)
                return calls;
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<std::string> arguments;
            std::string::size_type start = 0;
            for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
                arguments.push_back(bytes.substr(start, end - start));
            calls.push_back(arguments);
        }
    }

    // A session bus of the test's own with the stand-in file manager on it,
    // for the program started next.
    void StartSessionBus()
    {
        const std::string address = "unix:path=" + (work_ / "bus").string();
        bus_ = std::make_unique<e2e::ProgramProcess>(FindProgram("dbus-daemon"), PrivateSessionBusArguments(address),
                                                     work_, work_ / "bin", work_ / "bus.log");
        // The address is printed once the bus takes connections.
        ASSERT_TRUE(e2e::WaitUntil([&] { return bus_->LogTail().find("unix:") != std::string::npos; }, 30s))
            << "the session bus did not start: " << bus_->LogTail();
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            oldBusAddress_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    void StartFileManager()
    {
        ASSERT_NO_FATAL_FAILURE(StartSessionBus());
        fileManager_ = std::make_unique<e2e::ProgramProcess>(FAKE_FILE_MANAGER_EXE,
                                                             std::vector<std::string>{fileManagerRecord_.string()},
                                                             work_, work_ / "bin", work_ / "file-manager.log");
        ASSERT_TRUE(
            e2e::WaitUntil([&] { return std::filesystem::exists(fileManagerRecord_.string() + ".ready"); }, 30s))
            << "the stand-in file manager did not start: " << fileManager_->LogTail();
    }

    // The program started with its accessibility on, on a session bus of
    // the test's own with the accessibility bus on it, so that PageLinks()
    // can read the page's links.
    void StartWithAccessibility(const std::string& root = SAMPLE_DISC_DIR) { StartWithAccessibilityOn({root}); }
    void StartWithAccessibilityOn(const std::vector<std::string>& arguments)
    {
        ASSERT_NO_FATAL_FAILURE(StartSessionBus());
        accessibilityBus_ =
            std::make_unique<e2e::ProgramProcess>(AT_SPI_BUS_LAUNCHER, std::vector<std::string>{"--launch-immediately"},
                                                  work_, work_ / "bin", work_ / "atspi.log");
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                e2e::ProgramProcess ask(
                    FindProgram("dbus-send"),
                    {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                    work_, work_ / "bin", work_ / "ask.log");
                return ask.WaitForExit(10s) == 0;
            },
            30s))
            << "the accessibility bus did not start: " << accessibilityBus_->LogTail();
        // The web engine keeps its pages off the accessibility bus unless told.
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1", 1);
        StartOn(arguments);
        unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        unsetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    }

    static std::filesystem::path FindProgram(const std::string& name)
    {
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        for (std::string::size_type start = 0, end; start <= path.size(); start = end + 1) {
            end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::filesystem::path candidate = std::filesystem::path(path.substr(start, end - start)) / name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return name;
    }

    // The calls the stand-in file manager received, one line each.
    std::vector<std::string> FileManagerCalls() const { return Lines(fileManagerRecord_); }

    // The calls the stand-in xdg-mime received, one line each.
    std::vector<std::string> MimeCalls() const { return Lines(mimeRecord_); }

    static std::vector<std::string> Lines(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::optional<e2e::TopWindow> WindowTitled(const std::string& title)
    {
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            if (window.title == title)
                return window;
        return std::nullopt;
    }

    Rect InMain(const Rect& r) const { return Rect{main_.x + r.x, main_.y + r.y, r.width, r.height}; }
    Shot CaptureInMain(const Rect& r) { return x_.Capture(InMain(r)); }
    void ClickInMain(const Rect& r) { x_.Click(main_.x + r.x + r.width / 2, main_.y + r.y + r.height / 2); }
    void ClickInMain(const Rect& r, int dx, int dy) { x_.Click(main_.x + r.x + dx, main_.y + r.y + dy); }
    void Rest() { x_.MoveTo(main_.x + kRestX, main_.y + kRestY); }
    // Clicks a link near the left end of its last line: a link that wraps
    // has a box as wide as both its lines, whose middle may be on neither,
    // while its last line starts at the box's left.
    void ClickLink(const PageLink& link)
    {
        x_.Click(link.box.x + std::min(4, link.box.width / 2),
                 link.box.y + link.box.height - std::min(6, link.box.height / 2));
    }

    // The links of the page shown, read from the accessibility bus (the
    // program was started by StartWithAccessibility). Only links within the
    // page area count: the page scrolls the rest out of sight.
    std::vector<PageLink> PageLinks()
    {
        const std::filesystem::path listing = work_ / "links.txt";
        e2e::ProgramProcess reader(SYSTEM_PYTHON3, {ATSPI_LINKS_SCRIPT, std::to_string(program_->Pid())}, work_,
                                   work_ / "bin", listing, work_ / "links.log");
        if (reader.WaitForExit(20s) != 0)
            return {};
        std::ifstream in(listing);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Rect area = InMain(kBrowserArea);
        std::vector<PageLink> links;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            PageLink link;
            fields >> link.box.x >> link.box.y >> link.box.width >> link.box.height;
            std::getline(fields >> std::ws, link.name);
            if (fields.fail() && link.name.empty())
                continue;
            if (link.box.width > 0 && link.box.height > 0 && link.box.x >= area.x && link.box.y >= area.y &&
                link.box.x + link.box.width <= area.x + area.width &&
                link.box.y + link.box.height <= area.y + area.height)
                links.push_back(link);
        }
        return links;
    }

    // The lines a script prints of the program as its accessibility tree
    // has it (the program was started by StartWithAccessibility).
    std::vector<std::string> AccessibleLines(const char* script, const std::string& what,
                                             const std::vector<std::string>& more = {})
    {
        const std::filesystem::path listing = work_ / (what + ".txt");
        std::vector<std::string> arguments{script, std::to_string(program_->Pid())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        e2e::ProgramProcess reader(SYSTEM_PYTHON3, arguments, work_, work_ / "bin", listing, work_ / (what + ".log"));
        if (reader.WaitForExit(20s) != 0)
            return {"(the " + what + " could not be read)"};
        std::ifstream in(listing);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The texts the chosen program's card shows; none while it is hidden.
    std::vector<std::string> CardTexts() { return AccessibleLines(ATSPI_CARD_SCRIPT, "card"); }

    // Chooses the list's row `row` with a click and waits for its card, so
    // that Tab from the list then comes to the card first. Row `other` is
    // chosen before it, so that the card is known to be the one the click
    // brought, not the one before it.
    void ChooseRowAndWaitForItsCard(std::size_t row, std::size_t other)
    {
        ASSERT_NO_FATAL_FAILURE(ClickBand(kList, other, "the program list"));
        std::vector<std::string> before;
        ASSERT_TRUE(e2e::WaitUntil([&] { return !(before = CardTexts()).empty(); }, 20s))
            << "no card for row " << other;
        ASSERT_NO_FATAL_FAILURE(ClickBand(kList, row, "the program list"));
        std::vector<std::string> texts;
        ASSERT_TRUE(e2e::WaitUntil([&] { return !(texts = CardTexts()).empty() && texts != before; }, 20s))
            << "no card for row " << row << ": " << testing::PrintToString(texts);
    }

    // The program list's rows, "[x] " before the selected one's text and
    // "[ ] " before the others'.
    std::vector<std::string> ListRows() { return AccessibleLines(ATSPI_LIST_SCRIPT, "list"); }

    // Types the letters, then waits for the program list to show `expected`.
    void TypeForRows(std::initializer_list<unsigned long> letters, const std::vector<std::string>& expected)
    {
        for (unsigned long letter : letters)
            x_.PressKey(letter);
        std::vector<std::string> rows;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (rows = ListRows()) == expected; }, 60s))
            << "the results are: " << testing::PrintToString(rows);
    }

    // Waits until the page shows exactly the links named.
    std::vector<PageLink> WaitForLinks(const std::vector<std::string>& names, std::chrono::milliseconds timeout)
    {
        std::vector<PageLink> links;
        e2e::WaitUntil([&] { return Names(links = PageLinks()) == names; }, timeout);
        return links;
    }

    // Waits for the program to end, which it must do with status 0.
    void ExpectEndsWithSuccess(const char* notEnded)
    {
        const std::optional<int> exitCode = program_->WaitForExit(60s);
        ASSERT_TRUE(exitCode.has_value()) << notEnded;
        EXPECT_EQ(*exitCode, 0);
    }

    // Clicks the text band `index` of a tree or list area, once it has that many.
    void ClickBand(const Rect& area, size_t index, const char* what)
    {
        Rest();
        std::vector<std::pair<int, int>> bands;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (bands = TextBands(CaptureInMain(area))).size() > index; }, 10s))
            << what << ": only " << bands.size() << " rows shown";
        ClickInMain(area, 40, (bands[index].first + bands[index].second) / 2);
    }

    // EPOC's Games group: its list (Card Tower, Space Dash) shown, its categories below it in the tree.
    void ShowTheGamesGroupList()
    {
        ClickInMain(kPrograms);
        ClickBand(kTree, 0, "tree roots");
        ClickBand(kTree, 4, "EPOC's groups");
        Rest();
        ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 2; }, 10s))
            << "the Games group's list does not show its two programs";
    }

    // EPOC, Games, Card Games, Card Tower: the road of AUsersRoadThroughTheDisc.
    void ChooseCardTower()
    {
        ClickInMain(kPrograms);
        Rest();
        ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 30s))
            << "the category tree did not show";
        ClickBand(kTree, 0, "tree roots");
        ClickBand(kTree, 4, "EPOC's groups");
        ClickBand(kTree, 7, "the Games group");
        Rest();
        ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
            << "the Card Games list does not show its three programs";
        ClickBand(kList, 0, "the program list");
        Rest();
    }

    // After start-up reported that the screenshot index cannot be read: the
    // error box closes on Return, the shell works, and Exit ends it normally.
    void CarryOnAfterTheStartUpError()
    {
        // The error box of the creation hook, titled with the application's title.
        std::optional<e2e::TopWindow> box;
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
                    if (window.title == "Autorun" && window.geometry.width < 800 && !window.popup)
                        box = window;
                return box.has_value();
            },
            60s))
            << "no error box titled Autorun";
        x_.MoveTo(box->geometry.x + box->geometry.width / 2, box->geometry.y + 10);
        x_.PressKey(XK_Return);
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
                    if (window.geometry.width < 800 && !window.popup)
                        return false;
                return true;
            },
            10s))
            << "the error box did not close on Return";

        // The shell carries on: its window shows and Exit ends it normally.
        ASSERT_NO_FATAL_FAILURE(FindMainWindow());
        ClickInMain(kPrograms);
        Rest();
        EXPECT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
            << "the category tree did not show";
        ClickInMain(kExit);
        ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
        EXPECT_TRUE(ShellCalls().empty());
    }

    // An error box of the shell's (titled as the main window is, smaller
    // than it) shows, and closes on Return.
    void DismissTheErrorBox(const char* what)
    {
        const auto errorBox = [&]() -> std::optional<e2e::TopWindow> {
            const std::vector<e2e::TopWindow> windows = x_.WindowsOf(program_->Pid());
            std::string title;
            for (const e2e::TopWindow& window : windows)
                if (window.id == mainId_)
                    title = window.title;
            for (const e2e::TopWindow& window : windows)
                if (window.id != mainId_ && window.title == title && window.geometry.width > 50 &&
                    window.geometry.width < 800)
                    return window;
            return std::nullopt;
        };
        std::optional<e2e::TopWindow> box;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (box = errorBox()).has_value(); }, 20s)) << "no error box for " << what;
        x_.MoveTo(box->geometry.x + box->geometry.width / 2, box->geometry.y + 10);
        x_.PressKey(XK_Return);
        ASSERT_TRUE(e2e::WaitUntil([&] { return !errorBox().has_value(); }, 10s))
            << "the error box for " << what << " did not close on Return";
    }

    // The start screen: the title picture shown at its place.
    void WaitForTheTitlePicture()
    {
        const Shot title = e2e::LoadBmp24(ARTWORK_DIR "/title.bmp");
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                return CaptureInMain(kTitlePicture) == Shot{InMain(kTitlePicture), title.pixels};
            },
            20s))
            << "the title picture is not shown at its place";
    }

    std::filesystem::path work_;
    // Whether the program has the web engine's library in memory.
    bool MapsWebEngine() const
    {
        std::ifstream maps("/proc/" + std::to_string(program_->Pid()) + "/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find("libQt6WebEngineCore") != std::string::npos)
                return true;
        return false;
    }

    // How many zygotes the web engine has started: helpers the program
    // starts itself, from which the engine forks its page processes (those
    // keep the zygote's command line).
    int EngineZygotes() const
    {
        int zygotes = 0;
        for (const pid_t pid : program_->Descendants()) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string fields;
            std::getline(stat, fields);
            // The parent is the fourth field, after the name in parentheses.
            const std::string afterName = fields.substr(fields.rfind(')') + 1);
            if (std::stol(afterName.substr(afterName.find_first_not_of(" ", 2))) != program_->Pid())
                continue;
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
            std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Its arguments, NUL-separated; or, where the engine could write its
            // process title over them (as it can with a small environment),
            // joined by spaces.
            std::replace(line.begin(), line.end(), '\0', ' ');
            zygotes += (line + ' ').find(" --type=zygote ") != std::string::npos;
        }
        return zygotes;
    }

    std::filesystem::path record_;
    std::filesystem::path mimeRecord_;
    e2e::X11Driver x_;
    std::unique_ptr<e2e::ProgramProcess> program_;
    std::unique_ptr<e2e::ProgramProcess> bus_;
    std::unique_ptr<e2e::ProgramProcess> fileManager_;
    std::unique_ptr<e2e::ProgramProcess> accessibilityBus_;
    std::filesystem::path fileManagerRecord_;
    std::optional<std::string> oldBusAddress_;
    Rect main_;
    Window mainId_ = 0;

    void WalkTheDiscImage(const std::filesystem::path& image);

    // `copy` is the sample disc's Card Tower installer, copied into the
    // shell's private folder under `cache`.
    static void ExpectInstallerCopy(const std::filesystem::path& copy, const std::filesystem::path& cache)
    {
        EXPECT_EQ(copy.filename(), "cardtower.sis");
        EXPECT_EQ(copy.parent_path().parent_path().parent_path(), cache / "discshell");
        EXPECT_EQ(disc_images::ReadAll(copy), disc_images::ReadAll(SAMPLE_DISC_DIR "/Coll/cardtower.sis"));
    }

    // The program started with the fault shim preloaded and `faults` as its
    // rules (tests/support/faultshim/FaultShim.cpp).
    void StartWithFaults(const std::string& faults)
    {
        const char* oldAsan = std::getenv("ASAN_OPTIONS");
        const std::string asan = oldAsan ? oldAsan : "";
        // A preloaded library comes before the sanitizers' runtime, on purpose.
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
        setenv("LD_PRELOAD", FAULTSHIM_LIBRARY, 1);
        setenv("DISCSHELL_FAULTS", faults.c_str(), 1);
        Start();
        unsetenv("LD_PRELOAD");
        unsetenv("DISCSHELL_FAULTS");
        if (oldAsan)
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }
};

TEST_F(AutorunEndToEndTest, AUsersRoadThroughTheDisc)
{
    // A runtime folder of its own, as a desktop session has, so that the
    // program's output holds only what it says itself.
    const std::filesystem::path runtime = work_ / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Start();
    if (savedRuntime)
        setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");

    // The main window: 800 x 600, centred on the 1280 x 1024 screen.
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    EXPECT_EQ(main_.x, (1280 - 800) / 2);
    EXPECT_EQ(main_.y, (1024 - 600) / 2);

    // The start screen shows the title picture, and no web engine runs yet.
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    const Shot title = e2e::LoadBmp24(ARTWORK_DIR "/title.bmp");
    const long startRss = program_->TreeRssKb();
    std::printf("memory at the first frame: %ld kB (program %ld kB, %zu helper processes)\n", startRss,
                program_->OwnRssKb(), program_->Descendants().size());
    RecordProperty("rss_first_frame_kb", static_cast<int>(startRss));
    EXPECT_FALSE(MapsWebEngine()) << "the web engine was loaded before a page had to show";
    EXPECT_TRUE(program_->Descendants().empty()) << "helper processes run at the first frame";

    // Programs: the tree shows, and the title picture is gone for good.
    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
        << "the category tree did not show";
    const Shot strip = CaptureInMain(Rect{115, 168, 10, 400});
    int titleLeft = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 10; ++x)
            titleLeft += strip.At(x, y) == title.At(x, y) && title.At(x, y) != kWhite;
    EXPECT_EQ(titleLeft, 0) << "the title picture still shows beside the tree";

    // EPOC, then its group "Games ", then the category "Card Games".
    ClickBand(kTree, 0, "tree roots");
    ClickBand(kTree, 4, "EPOC's groups");    // Communications, Database, File, Games
    ClickBand(kTree, 7, "the Games group");  // Arcade Games, Board Games, Card Games

    // The list: Card Tower, Lucky Sevens, patience corner (sorted ignoring case).
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Card Games list does not show its three programs";
    ClickBand(kList, 0, "the program list");

    // Screenshot: a 320 x 240 window titled with the program's name over the
    // main window's corner, showing the picture unscaled.
    Rest();
    ClickInMain(kScreenshot);
    std::optional<e2e::TopWindow> shot;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (shot = WindowTitled("Card Tower")).has_value(); }, 10s))
        << "no screenshot window titled Card Tower";
    EXPECT_EQ(shot->geometry.width, 320);
    EXPECT_EQ(shot->geometry.height, 240);
    // Placed as a window: a window manager's frame, if any, at the corner.
    EXPECT_EQ(shot->frame.x, main_.x);
    EXPECT_EQ(shot->frame.y, main_.y);
    const Shot picture = e2e::LoadBmp24(SAMPLE_DISC_DIR "/images/cardtower.bmp");
    EXPECT_TRUE(e2e::WaitUntil([&] { return x_.Capture(shot->geometry).pixels == picture.pixels; }, 10s))
        << "the screenshot window does not show cardtower.bmp";

    // While it is open the main window takes no clicks: Articles would hide
    // the tree and the list.
    ClickInMain(kArticles);
    x_.RequestClose(shot->id);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !WindowTitled("Card Tower"); }, 10s))
        << "the screenshot window did not close";
    Rest();
    EXPECT_EQ(TextBands(CaptureInMain(kList)).size(), 3u)
        << "a click reached the main window under the modal screenshot";
    EXPECT_FALSE(TextBands(CaptureInMain(kTree)).empty())
        << "a click reached the main window under the modal screenshot";

    // Install: the installer's exact host path is xdg-open's one argument.
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Install opened nothing";
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));
    // After xdg-open's 0 the desktop's database, the test's own, is asked
    // what opens the file; it names a program, so nothing more shows.
    EXPECT_TRUE(e2e::WaitUntil([&] { return MimeCalls().size() == 2; }, 10s));
    EXPECT_EQ(MimeCalls(), (std::vector<std::string>{"query filetype " + installer,
                                                     std::string("query default ") + test_support::kStandInFileType}));

    // Articles: the article index fills the content area.
    ClickInMain(kArticles);
    Rest();
    Shot articles;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            articles = CaptureInMain(kBrowserArea);
            return DarkPixels(articles) > 300;
        },
        120s))
        << "the article index never showed";
    const Rect text = DarkBox(articles);
    EXPECT_LT(text.x, 40) << "page text does not start at the area's left";
    EXPECT_LT(text.y, 60) << "page text does not start at the area's top";
    e2e::WaitUntil([] { return false; }, 1s);  // let late images and fonts settle
    const long articlesRss = program_->TreeRssKb();
    std::printf("memory with the articles shown: %ld kB (program %ld kB, %zu helper processes)\n", articlesRss,
                program_->OwnRssKb(), program_->Descendants().size());
    RecordProperty("rss_articles_kb", static_cast<int>(articlesRss));
    EXPECT_TRUE(MapsWebEngine());
    // The unsandboxed zygote, which would never fork here, is not started.
    EXPECT_EQ(EngineZygotes(), 1);
    articles = CaptureInMain(kBrowserArea);

    // About: another page in the same place.
    ClickInMain(kAbout);
    Rest();
    Shot about;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            about = CaptureInMain(kBrowserArea);
            return DarkPixels(about) > 300 && !(about == articles);
        },
        60s))
        << "the About page never replaced the articles";

    // Programs again collapses the browser: the tree is back with its state.
    ClickInMain(kPrograms);
    Rest();
    EXPECT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the program list did not come back";

    // Exit ends the program with code 0.
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_EQ(ShellCalls().size(), 1u);
    // Articles, About and the web engine behind them said nothing on the way.
    EXPECT_EQ(program_->LogTail(), "");
}

// Every action of the window with the keyboard alone: Tab and Shift+Tab move
// between the buttons, the tree and the list, Enter and Space press, the
// arrows choose, Escape closes the screenshot.
TEST_F(AutorunEndToEndTest, AKeyboardUsersRoadThroughTheDisc)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    const Shot bareBand = CaptureInMain(kCardIcon);
    // No window manager runs here: the test gives the new window the
    // keyboard as one would. The pointer rests on bare skin throughout.
    Rest();
    x_.GiveFocus(mainId_);
    const auto press = [&](unsigned long key, int times = 1) {
        for (int i = 0; i < times; ++i)
            x_.PressKey(key);
    };
    const auto pressBack = [&](int times) {
        for (int i = 0; i < times; ++i)
            x_.PressKey(XK_Shift_L, XK_Tab);
    };

    // Programs has the keyboard at start.
    press(XK_Return);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
        << "Enter on Programs did not show the category tree";

    // Articles, search, About, then the tree, which chooses EPOC on arriving.
    press(XK_Tab, 4);
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kTree)).size() >= 5; }, 10s))
        << "the tree did not open EPOC on getting the keyboard";
    // Down onto each group opens it; Left closes it again: Communications,
    // Database, File, then Games open, and down to Card Games.
    for (int group = 0; group < 3; ++group) {
        press(XK_Down);
        press(XK_Left);
    }
    press(XK_Down, 4);
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Card Games list does not show its three programs";

    // The list, and Down: the first program, Card Tower; Enter opens its screenshot.
    press(XK_Tab);
    press(XK_Down);
    press(XK_Return);
    // The screenshot window has come, takes the keyboard and Escape closes it.
    const auto escapeClosesScreenshot = [&](const char* notOpened) {
        std::optional<e2e::TopWindow> shot;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (shot = WindowTitled("Card Tower")).has_value(); }, 10s)) << notOpened;
        x_.GiveFocus(shot->id);
        press(XK_Escape);
        ASSERT_TRUE(e2e::WaitUntil([&] { return !WindowTitled("Card Tower"); }, 10s))
            << "Escape did not close the screenshot window";
        x_.GiveFocus(mainId_);
    };
    ASSERT_NO_FATAL_FAILURE(escapeClosesScreenshot("Enter in the list opened no screenshot window titled Card Tower"));

    // Install, after the card (once it shows: its icon is painted): the
    // installer's host path goes to xdg-open.
    ASSERT_TRUE(e2e::WaitUntil([&] { return !(CaptureInMain(kCardIcon) == bareBand); }, 20s))
        << "no card for Card Tower";
    press(XK_Tab, 2);
    press(XK_Return);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Enter on Install opened nothing";
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));

    // Screenshot, with Space this time, and Escape again.
    press(XK_Tab);
    press(XK_space);
    ASSERT_NO_FATAL_FAILURE(escapeClosesScreenshot("Space on Screenshot opened no screenshot window"));

    // The site link: the publisher's address goes to xdg-open.
    press(XK_Tab);
    press(XK_Return);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 2; }, 10s))
        << "Enter on the site link opened nothing";
    EXPECT_EQ(ShellCalls()[1], std::vector<std::string>{"https://www.example.com/"});

    // Back past Screenshot, Install, the card, the list, the tree, About and
    // the search to Articles: the article index fills the content area.
    pressBack(8);
    press(XK_Return);
    Shot articles;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            articles = CaptureInMain(kBrowserArea);
            return DarkPixels(articles) > 300;
        },
        120s))
        << "Enter on Articles did not show the article index";
    e2e::WaitUntil([] { return false; }, 1s);  // let late images and fonts settle
    articles = CaptureInMain(kBrowserArea);

    // The search, then About.
    press(XK_Tab, 2);
    press(XK_Return);
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const Shot about = CaptureInMain(kBrowserArea);
            return DarkPixels(about) > 300 && !(about == articles);
        },
        60s))
        << "Enter on About did not replace the articles";

    // Back to Programs: the tree and the list come back as they were.
    pressBack(3);
    press(XK_Return);
    EXPECT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "Enter on Programs did not bring the program list back";

    // Shift+Tab from the first button wraps round to Exit, which ends the program.
    pressBack(1);
    press(XK_Return);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("Enter on Exit did not end the program"));
    EXPECT_EQ(ShellCalls().size(), 2u);
}

// The disc as an image: the tree, Old Soft with a private copy of a
// program's folder, a list, a screenshot, Install with a private copy of the
// installer, the articles read from the image with an installer link that
// opens a copy; the copies are gone once the program has ended.
void AutorunEndToEndTest::WalkTheDiscImage(const std::filesystem::path& image)
{
    const std::filesystem::path cache = work_ / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility(image.string()));
    unsetenv("XDG_CACHE_HOME");
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    // On an image too the engine waits for the first page: its pages' scheme
    // is made known when the engine is loaded, not before the window.
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    EXPECT_FALSE(MapsWebEngine()) << "the web engine was loaded before a page had to show";

    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 30s))
        << "the category tree did not show";
    ClickBand(kTree, 0, "tree roots");

    // Old Soft, the last of EPOC's nodes: Star Atlas's folder is copied whole.
    ClickBand(kTree, 13, "EPOC's nodes");
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 4; }, 10s))
        << "the Old Soft list does not show its four programs";
    ClickBand(kList, 2, "the Old Soft list");  // Chess, Chess Classic, Star Atlas, Tide Tables
    Rest();
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Install opened no folder";
    ASSERT_EQ(ShellCalls().size(), 1u);
    ASSERT_EQ(ShellCalls()[0].size(), 1u);
    const std::filesystem::path folder = ShellCalls()[0][0];
    EXPECT_EQ(folder.filename(), "0051");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_DISC_DIR "/Coll/Old/0051"))
        EXPECT_EQ(disc_images::ReadAll(folder / entry.path().filename()), disc_images::ReadAll(entry.path()))
            << entry.path().filename();

    ClickBand(kTree, 4, "EPOC's groups");
    ClickBand(kTree, 7, "the Games group");
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Card Games list does not show its three programs";
    ClickBand(kList, 0, "the program list");

    Rest();
    ClickInMain(kScreenshot);
    std::optional<e2e::TopWindow> shot;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (shot = WindowTitled("Card Tower")).has_value(); }, 10s))
        << "no screenshot window titled Card Tower";
    const Shot picture = e2e::LoadBmp24(SAMPLE_DISC_DIR "/images/cardtower.bmp");
    EXPECT_TRUE(e2e::WaitUntil([&] { return x_.Capture(shot->geometry).pixels == picture.pixels; }, 10s))
        << "the screenshot window does not show cardtower.bmp";
    x_.RequestClose(shot->id);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !WindowTitled("Card Tower"); }, 10s))
        << "the screenshot window did not close";
    Rest();

    // Install: xdg-open gets a copy of the installer in the private folder.
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 2; }, 10s)) << "Install opened nothing";
    const std::vector<std::vector<std::string>> calls = ShellCalls();
    ASSERT_EQ(calls[1].size(), 1u);
    const std::filesystem::path copy = calls[1][0];
    ExpectInstallerCopy(copy, cache);

    // Articles come from the image itself: the index, then a page its link
    // names, and that page's installer link opens a copy as Install does.
    ClickInMain(kArticles);
    Rest();
    std::vector<PageLink> links = WaitForLinks(kIndexLinks, 120s);
    ASSERT_EQ(Names(links), kIndexLinks) << "the article index never showed its three links";
    ClickLink(links[0]);
    Rest();
    links = WaitForLinks(kInstallingLinks, 30s);
    ASSERT_EQ(Names(links), kInstallingLinks) << "the article on installing did not replace the index";
    EXPECT_EQ(ShellCalls().size(), 2u);
    ClickLink(links[0]);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 3; }, 10s)) << "the installer link opened nothing";
    ASSERT_EQ(ShellCalls()[2].size(), 1u);
    const std::filesystem::path linked = ShellCalls()[2][0];
    ExpectInstallerCopy(linked, cache);
    // Nothing was copied out for the pages.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache / "discshell"))
        EXPECT_NE(entry.path().filename(), "articles") << entry.path();

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(linked));
}

// Joliet names only.
TEST_F(AutorunEndToEndTest, TheDiscAsAnIsoImage)
{
    const std::filesystem::path iso = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, iso, false);
    WalkTheDiscImage(iso);
}

TEST_F(AutorunEndToEndTest, TheDiscAsAZipArchive)
{
    const std::filesystem::path zip = work_ / "sample.zip";
    disc_images::ZipFolder(SAMPLE_DISC_DIR, zip);
    WalkTheDiscImage(zip);
}

// Ctrl+F, part of a name, the result clicked: its category's list shows with
// the program chosen, and Install opens its installer.
TEST_F(AutorunEndToEndTest, SearchingFindsAProgramAndInstallsIt)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());

    // Programs: with no window manager on this X server, a click is what
    // makes the window active and gives it the keyboard.
    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
        << "the category tree did not show";
    const Shot noField = CaptureInMain(kSearchField);
    x_.PressKey(XK_Control_L, XK_f);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !(CaptureInMain(kSearchField) == noField); }, 10s))
        << "Ctrl+F showed no search field";
    for (unsigned long letter : {XK_t, XK_o, XK_w, XK_e, XK_r})
        x_.PressKey(letter);
    // "Card Tower" is in the Games group's list and in Card Games'; the
    // category's result is the second.
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 2; }, 30s))
        << "the search did not list the two places of Card Tower";
    ClickBand(kList, 1, "the search results");

    // The tree shows EPOC's branch down to Card Games, the list its three programs.
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Card Games list does not show its three programs";
    EXPECT_GE(TextBands(CaptureInMain(kTree)).size(), 10u) << "the tree did not open EPOC's Games group";
    EXPECT_EQ(CaptureInMain(kSearchField), noField) << "the search field stayed open";

    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Install opened nothing";
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));
    // After xdg-open's 0 the desktop's database, the test's own, is asked
    // what opens the file; it names a program, so nothing more shows.
    EXPECT_TRUE(e2e::WaitUntil([&] { return MimeCalls().size() == 2; }, 10s));
    EXPECT_EQ(MimeCalls(), (std::vector<std::string>{"query filetype " + installer,
                                                     std::string("query default ") + test_support::kStandInFileType}));

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// A disc of the test's own with a real installer: choosing its program
// shows its card, the icon crisp at its place and the texts on the
// accessibility bus; a program whose installer is missing says so.
TEST_F(AutorunEndToEndTest, ChoosingAProgramShowsItsCard)
{
    using namespace installer_files;
    // A 48-pixel icon of blocks of colour, wholly opaque, so that the
    // screen shows its pixels exactly.
    IconPlan icon;
    icon.picture = BitmapPlan{48, 48, 24, true, kPlain, {}};
    icon.mask = BitmapPlan{48, 48, 1, false, kPlain, {}};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            icon.picture.values.push_back(static_cast<uint32_t>(x * 5) << 16 | static_cast<uint32_t>(y * 5) << 8 |
                                          ((x / 8 + y / 8) % 2 ? 0xE0 : 0x20));
            icon.mask.values.push_back(0);
        }
    AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{0x01, "Chess"}};
    aif.icons = {icon};
    InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {0x01, 0x10};
    plan.names = {"Chess", "\xD8\xE0\xF5\xEC\xE0\xF2\xFB"};  // "Шахматы"
    plan.major = 1;
    plan.minor = 2;
    plan.files = {{0, 0, "chess.app", "!:\\System\\Apps\\Chess\\Chess.app", {Bytes(20000, 0x11)}},
                  {0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {AifFile(aif)}}};
    const Bytes sis = InstallerBytes(plan);
    const std::filesystem::path disc = work_ / "card-disc";
    std::filesystem::create_directories(disc / "coll");
    std::filesystem::create_directories(disc / "EpocList");
    std::ofstream(disc / "coll" / "data.txt").close();
    std::ofstream(disc / "EpocList" / "EPOC.txt", std::ios::binary) << "Chess\r\nchess.sis\r\nLost\r\nlost.sis\r\n";
    std::ofstream(disc / "coll" / "chess.sis", std::ios::binary)
        .write(reinterpret_cast<const char*>(sis.data()), static_cast<std::streamsize>(sis.size()));

    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility(disc.string()));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    const Shot bareBand = CaptureInMain(kCardIcon);
    EXPECT_TRUE(CardTexts().empty()) << "a card before any choice";

    // Programs, EPOC's root: its list holds the two programs, Chess first.
    ClickInMain(kPrograms);
    ClickBand(kTree, 0, "tree roots");
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 2; }, 10s))
        << "EPOC's list does not show its two programs";
    ClickBand(kList, 0, "the program list");
    Rest();

    const std::vector<std::string> chess{
        "Шахматы",         "Версия: 1.02",
        "Языки: EN, RU",   "Размер: " + std::to_string((sis.size() + 512) / 1024) + " КБ",
        "Система: EPOC32", browsing::NeedsLine(installers::ReadProgramDetails(sis))};
    ASSERT_FALSE(chess.back().empty()) << "no needs line for the test's installer";
    std::vector<std::string> texts;
    EXPECT_TRUE(e2e::WaitUntil([&] { return (texts = CardTexts()) == chess; }, 20s))
        << "the card says: " << testing::PrintToString(texts);
    // The icon in the middle of its box, pixel for pixel (48 pixels in 64:
    // one screen pixel each), the box's edges the band's own.
    Shot expected = bareBand;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            expected.pixels[static_cast<size_t>(y + 8) * kCardIcon.width + x + 8] = icon.picture.values[y * 48 + x];
    expected.area = InMain(kCardIcon);
    EXPECT_TRUE(e2e::WaitUntil([&] { return CaptureInMain(kCardIcon) == expected; }, 10s))
        << "the icon is not shown at its place";

    // Lost's installer is not on the disc: the card says so in one line.
    ClickBand(kList, 1, "the program list");
    Rest();
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            return (texts = CardTexts()) == std::vector<std::string>{"Lost", "Нет установщика"};
        },
        20s))
        << "the card says: " << testing::PrintToString(texts);
    EXPECT_EQ(CaptureInMain(kCardIcon), (Shot{InMain(kCardIcon), bareBand.pixels})) << "an icon without a file";

    // Articles: the card goes with the programs.
    ClickInMain(kArticles);
    Rest();
    EXPECT_TRUE(e2e::WaitUntil([&] { return CardTexts().empty(); }, 20s)) << "the card stayed over the articles";

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_TRUE(ShellCalls().empty());
}

// The sample disc's own installers: an EPOC program's card gives its
// installer's Russian name, version, languages, size and platform, with the
// installer's icon painted; a Series 3 OPL program's card says EPOC16, with
// its picture as icon.
TEST_F(AutorunEndToEndTest, TheSampleDiscsProgramsShowTheirInstallersCards)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    const Shot bareBand = CaptureInMain(kCardIcon);
    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kTree)).size() == 3; }, 10s))
        << "the tree does not show its three platforms";

    // SIBO/Series3 (below EPOC, closed), its group "Games ", then "Board
    // Games": Chess 3, go moku, Reversi Duel (sorted ignoring case).
    ClickBand(kTree, 1, "tree roots");
    ClickBand(kTree, 2, "Series3's groups");  // Games, File Managers, ...
    ClickBand(kTree, 4, "the Games group");   // Arcade Games, Board Games, ...
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Board Games list does not show its three programs";
    ClickBand(kList, 0, "the program list");
    Rest();
    const std::string chessFile = "Coll/Series3/chess3.app";
    const std::vector<std::string> chess{
        "Chess3", "Размер: " + browsing::CardSizeText(std::filesystem::file_size(SAMPLE_DISC_DIR "/" + chessFile)),
        "Система: EPOC16", "OPL · любая машина SIBO"};
    std::vector<std::string> texts;
    EXPECT_TRUE(e2e::WaitUntil([&] { return (texts = CardTexts()) == chess; }, 20s))
        << "the card says: " << testing::PrintToString(texts);
    const installers::ProgramDetails chessDetails = SampleDetails(chessFile);
    ASSERT_EQ(chessDetails.icon.width, 48) << "the Series 3a build's picture";
    std::optional<Shot> expected = IconOnBand(bareBand, chessDetails.icon);
    ASSERT_TRUE(expected) << "the picture has pixels neither wholly shown nor left out";
    expected->area = InMain(kCardIcon);
    EXPECT_TRUE(e2e::WaitUntil([&] { return CaptureInMain(kCardIcon) == *expected; }, 10s))
        << "Chess 3's picture is not shown at its place";

    // EPOC, "Games ", "Card Games": Card Tower, Lucky Sevens, patience corner.
    ClickBand(kTree, 0, "tree roots");
    ClickBand(kTree, 4, "EPOC's groups");    // Communications, Database, File, Games
    ClickBand(kTree, 7, "the Games group");  // Arcade Games, Board Games, Card Games
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "the Card Games list does not show its three programs";
    ClickBand(kList, 0, "the program list");
    Rest();
    const std::vector<std::string> cardTower = CardTowersCard();
    EXPECT_TRUE(e2e::WaitUntil([&] { return (texts = CardTexts()) == cardTower; }, 20s))
        << "the card says: " << testing::PrintToString(texts);
    // The installer's largest icon (two cards, 48 pixels) with its one-bit mask.
    const installers::ProgramDetails cardTowerDetails = SampleDetails("Coll/cardtower.sis");
    ASSERT_EQ(cardTowerDetails.icon.width, 48) << "the installer's largest icon";
    expected = IconOnBand(bareBand, cardTowerDetails.icon);
    ASSERT_TRUE(expected) << "the icon's mask is not of one bit";
    ASSERT_FALSE(*expected == bareBand) << "the icon has no pixel to show";
    expected->area = InMain(kCardIcon);
    EXPECT_TRUE(e2e::WaitUntil([&] { return CaptureInMain(kCardIcon) == *expected; }, 10s))
        << "Card Tower's icon is not shown at its place";

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_TRUE(ShellCalls().empty());
}

// A program found by its installer's other name: Card Tower by the start of
// its Russian one, typed into the search field. Each result says which name
// matched; choosing one selects Card Tower in its category's list and shows
// its card.
TEST_F(AutorunEndToEndTest, SearchingByTheInstallersOtherNameSaysWhichNameMatched)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    // Programs: with no window manager here, the click also gives the window the keyboard.
    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
        << "the category tree did not show";
    const Shot noField = CaptureInMain(kSearchField);
    x_.PressKey(XK_Control_L, XK_f);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !(CaptureInMain(kSearchField) == noField); }, 10s))
        << "Ctrl+F showed no search field";
    // "карточная": the search ignores case.
    // Card Tower is in the Games group's list and in Card Games'; no list
    // names it so, its installer does.
    ASSERT_NO_FATAL_FAILURE(TypeForRows({XK_Cyrillic_ka, XK_Cyrillic_a, XK_Cyrillic_er, XK_Cyrillic_te, XK_Cyrillic_o,
                                         XK_Cyrillic_che, XK_Cyrillic_en, XK_Cyrillic_a, XK_Cyrillic_ya},
                                        {"[ ] Card Tower — EPOC / Games (Карточная башня)",
                                         "[ ] Card Tower — EPOC / Games / Card Games (Карточная башня)"}));
    std::vector<std::string> rows;
    EXPECT_TRUE(CardTexts().empty()) << "a card beside the results";
    ClickBand(kList, 1, "the search results");
    Rest();

    // Card Games' list, Card Tower selected, its card beside it.
    const std::vector<std::string> cardGames{"[x] Card Tower", "[ ] Lucky Sevens", "[ ] patience corner"};
    EXPECT_TRUE(e2e::WaitUntil([&] { return (rows = ListRows()) == cardGames; }, 10s))
        << "the list shows: " << testing::PrintToString(rows);
    std::vector<std::string> texts;
    EXPECT_TRUE(e2e::WaitUntil([&] { return (texts = CardTexts()) == CardTowersCard(); }, 20s))
        << "the card says: " << testing::PrintToString(texts);
    EXPECT_EQ(CaptureInMain(kSearchField), noField) << "the search field stayed open";

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_TRUE(ShellCalls().empty());
}

// A shelf of discs (tests/shelf/TestShelf.h): the window opens its first disc,
// changed.iso; once the shelf is read, Ctrl+F and part of a name find the
// program on the other disc, as an image and as a folder, each result naming
// its disc; the image's result clicked opens that disc in the window's place:
// its Maps list with the program chosen and its card.
TEST_F(AutorunEndToEndTest, OnAShelfTheSearchFindsAProgramOnAnotherDiscAndOpensThatDisc)
{
    const test_shelf::TestShelf made;
    setenv("XDG_CACHE_HOME", (work_ / "cache").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibilityOn({"--shelf", made.Shelf().string()}));
    unsetenv("XDG_CACHE_HOME");
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForTheTitlePicture());
    ClickInMain(kPrograms);
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 10s))
        << "the category tree did not show";
    x_.PressKey(XK_Control_L, XK_f);
    // Nothing of the sample disc's is named so: both results are the other disc's.
    ASSERT_NO_FATAL_FAILURE(
        TypeForRows({XK_m, XK_o, XK_o, XK_n}, {"[ ] Moon Phase — EPOC / Lifestyle / Maps [more/other-folder]",
                                               "[ ] Moon Phase — EPOC / Lifestyle / Maps [other.iso]"}));
    std::vector<std::string> rows;
    const Window before = mainId_;
    const Rect place = main_;
    ClickBand(kList, 1, "the search results");

    // Another window in the same place, on other.iso.
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid())) {
                if (window.id != before && window.geometry.width == 800 && window.geometry.height == 600) {
                    main_ = window.geometry;
                    mainId_ = window.id;
                    return true;
                }
            }
            return false;
        },
        30s))
        << "no window opened on the other disc";
    EXPECT_EQ(main_.x, place.x);
    EXPECT_EQ(main_.y, place.y);
    const std::vector<std::string> maps{"[x] Moon Phase", "[ ] Star Map", "[ ] Tide Table"};
    EXPECT_TRUE(e2e::WaitUntil([&] { return (rows = ListRows()) == maps; }, 20s))
        << "the list shows: " << testing::PrintToString(rows);
    std::vector<std::string> texts;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            texts = CardTexts();
            return !texts.empty() && texts.front() == "Moon Phase";
        },
        20s))
        << "the card says: " << testing::PrintToString(texts);

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_TRUE(ShellCalls().empty());
}

TEST_F(AutorunEndToEndTest, ADiscWithoutItsIndexIsReportedAndTheProgramCarriesOn)
{
    const std::filesystem::path emptyDisc = work_ / "empty-disc";
    std::filesystem::create_directories(emptyDisc);
    Start(emptyDisc.string());
    ASSERT_NO_FATAL_FAILURE(CarryOnAfterTheStartUpError());
}

// Indexes far beyond any real disc's: one that claims gigabytes (sparse, so it
// takes no disk) and one made of a single huge line.
TEST_F(AutorunEndToEndTest, AHostileIndexIsReportedAndTheProgramCarriesOn)
{
    for (const char* kind : {"gigabytes", "huge-line"}) {
        SCOPED_TRACE(kind);
        const std::filesystem::path disc = work_ / (std::string("hostile-") + kind);
        std::filesystem::create_directories(disc / "coll");
        const std::filesystem::path index = disc / "coll" / "data.txt";
        if (std::string(kind) == "gigabytes") {
            std::ofstream(index).close();
            std::filesystem::resize_file(index, 3ull * 1024 * 1024 * 1024);
        } else {
            std::ofstream(index) << "Name\r\n" << std::string(3 * 1024 * 1024, 'x') << "\r\n";
        }
        Start(disc.string());
        ASSERT_NO_FATAL_FAILURE(CarryOnAfterTheStartUpError());
        program_.reset();
    }
}

// Links in the articles: a page on the disc opens in the panel, an
// installer opens as Install opens it, the publisher's site goes to the
// browser, and the article stays in the panel.
TEST_F(AutorunEndToEndTest, ArticleLinksOpenPagesInsideAndTheRestOutside)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());

    // The index lists three articles.
    ClickInMain(kArticles);
    Rest();
    std::vector<PageLink> links = WaitForLinks(kIndexLinks, 120s);
    ASSERT_EQ(Names(links), kIndexLinks) << "the article index never showed its three links";

    // The first article, on installing, in the panel: a link to an installer
    // and one back to the index.
    ClickLink(links[0]);
    Rest();
    links = WaitForLinks(kInstallingLinks, 30s);
    ASSERT_EQ(Names(links), kInstallingLinks) << "the article on installing did not replace the index";
    // Its text, which a wrong page would move: only pixels show what is
    // painted, the accessibility tree shows what is loaded.
    e2e::WaitUntil([] { return false; }, 1s);  // let late fonts settle
    const Shot article = CaptureInMain(kBrowserArea);
    EXPECT_TRUE(ShellCalls().empty());

    // Its installer link opens the installer exactly as Install does.
    ClickLink(links[0]);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "the installer link opened nothing";
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));
    Rest();
    e2e::WaitUntil([] { return false; }, 1s);  // time for a wrong page to come
    EXPECT_EQ(PageLinks(), links) << "the article did not stay";
    EXPECT_EQ(DarkBox(CaptureInMain(kBrowserArea)), DarkBox(article)) << "the article did not stay";

    // About names the publisher's site: its link goes to the browser.
    ClickInMain(kAbout);
    Rest();
    links = WaitForLinks(kAboutLinks, 30s);
    ASSERT_EQ(Names(links), kAboutLinks) << "the About page did not show its one link";
    Shot about;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            about = CaptureInMain(kBrowserArea);
            return DarkPixels(about) > 300;
        },
        30s))
        << "the About page is not painted";
    e2e::WaitUntil([] { return false; }, 1s);  // let late fonts settle
    about = CaptureInMain(kBrowserArea);
    ClickLink(links[0]);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 2; }, 10s)) << "the site link opened nothing";
    EXPECT_EQ(ShellCalls()[1], std::vector<std::string>{"https://www.example.com/"});
    Rest();
    e2e::WaitUntil([] { return false; }, 1s);
    EXPECT_EQ(PageLinks(), links) << "the About page did not stay";
    EXPECT_EQ(DarkBox(CaptureInMain(kBrowserArea)), DarkBox(about)) << "the About page did not stay";

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_EQ(ShellCalls().size(), 2u);
}

// No program opens .sis files: xdg-open fails, and the file manager shows
// the installer, selected, instead.
TEST_F(AutorunEndToEndTest, InstallWithNoHandlerShowsTheInstallerInTheFileManager)
{
    ASSERT_NO_FATAL_FAILURE(StartFileManager());
    std::ofstream(work_ / "xdg-open.fails").close();
    Start();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());

    ASSERT_NO_FATAL_FAILURE(ChooseCardTower());
    ClickInMain(kInstall);
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Install opened nothing";
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !FileManagerCalls().empty(); }, 30s))
        << "the file manager was not asked to show the installer";
    EXPECT_EQ(FileManagerCalls(), std::vector<std::string>{"ShowItems " + FileUri(installer)});

    // The program carries on, with no message in the way: Exit ends it.
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_EQ(FileManagerCalls().size(), 1u);
}

// The disc's medium fails under the user: a category list and a screenshot
// whose reads fail with EIO, and a list cut short of the size its folder
// gives. Each is an error box naming the file that cannot be opened; the
// program list keeps what it showed rather than part of the new list, the
// Screenshot button is not offered, and the rest of the shell works on.
TEST_F(AutorunEndToEndTest, AFailingMediumIsReportedAndTheShellCarriesOn)
{
    ASSERT_NO_FATAL_FAILURE(
        StartWithFaults("eio:*/EpocList/Arcade Games.txt;cut=20:*/EpocList/Card Games.txt;eio:*/images/cardtower.bmp"));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ClickInMain(kPrograms);
    ClickBand(kTree, 0, "tree roots");
    ClickBand(kTree, 4, "EPOC's groups");  // Games: Card Tower, Space Dash
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 2; }, 10s))
        << "the Games group's list does not show its two programs";
    const Shot gamesList = CaptureInMain(kList);

    // Arcade Games (every read fails), Card Games (cut after its first
    // program): an error box each, and the list as it was.
    for (const auto& [band, what] : {std::pair{5, "Arcade Games.txt"}, std::pair{7, "Card Games.txt"}}) {
        SCOPED_TRACE(what);
        ClickBand(kTree, static_cast<size_t>(band), "the Games group");
        ASSERT_NO_FATAL_FAILURE(DismissTheErrorBox(what));
        Rest();
        EXPECT_EQ(CaptureInMain(kList), gamesList) << "the list changed after a list that cannot be read";
    }

    // Card Tower's screenshot fails to read: an error box, no Screenshot
    // window to open; Install still opens its installer.
    ClickBand(kTree, 4, "EPOC's groups");
    ClickBand(kList, 0, "the Games group's list");  // sorted: Card Tower, Space Dash
    ASSERT_NO_FATAL_FAILURE(DismissTheErrorBox("cardtower.bmp"));
    ClickInMain(kScreenshot);
    e2e::WaitUntil([] { return false; }, 1s);  // time for a window that should not come
    EXPECT_FALSE(WindowTitled("Card Tower").has_value()) << "a screenshot window opened for an unreadable picture";
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShellCalls().empty(); }, 10s)) << "Install opened nothing";
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    EXPECT_EQ(ShellCalls(), (std::vector<std::vector<std::string>>{{installer}}));
    // After xdg-open's 0 the desktop's database, the test's own, is asked
    // what opens the file; it names a program, so nothing more shows.
    EXPECT_TRUE(e2e::WaitUntil([&] { return MimeCalls().size() == 2; }, 10s));
    EXPECT_EQ(MimeCalls(), (std::vector<std::string>{"query filetype " + installer,
                                                     std::string("query default ") + test_support::kStandInFileType}));

    // A list that reads well still shows, and Exit ends the program normally.
    ClickBand(kTree, 1, "EPOC's groups");             // the group Communications opens
    ClickBand(kTree, 2, "the Communications group");  // its category: Fax Relay, Modem Tool
    Rest();
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const Shot list = CaptureInMain(kList);
            return TextBands(list).size() == 2 && !(list == gamesList);
        },
        10s))
        << "Communications does not show its two programs";
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

}  // namespace

// The disc's folder goes from under the running shell and comes back: a
// list read while it is away is an error box, a screenshot is missing, the
// shell carries on, and once the folder is back both show again, without a
// restart. The pictures' folder and its file are named in another letter
// case than the disc's catalogue writes them, so that they are found only
// through a listing of that folder made once the disc is back.
TEST_F(AutorunEndToEndTest, ADiscThatGoesAndComesBackShowsAgain)
{
    const std::filesystem::path disc = work_ / "disc";
    const std::filesystem::path away = work_ / "away";
    std::filesystem::copy(SAMPLE_DISC_DIR, disc, std::filesystem::copy_options::recursive);
    std::filesystem::rename(disc / "images", disc / "Images");
    std::filesystem::rename(disc / "Images" / "cardtower.bmp", disc / "Images" / "CARDTOWER.BMP");
    Start(disc.string());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ClickInMain(kPrograms);
    ClickBand(kTree, 0, "tree roots");
    ClickBand(kTree, 4, "EPOC's groups");  // Games: Card Tower, Space Dash
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 2; }, 10s))
        << "the Games group's list does not show its two programs";
    const Shot gamesList = CaptureInMain(kList);

    std::filesystem::rename(disc, away);
    ClickBand(kTree, 7, "the Games group");  // Card Games
    ASSERT_NO_FATAL_FAILURE(DismissTheErrorBox("Card Games.txt with the disc away"));
    Rest();
    EXPECT_EQ(CaptureInMain(kList), gamesList) << "the list changed after a list that cannot be read";
    // Card Tower: its screenshot is missing with the disc, so no Screenshot
    // button (and no error box) shows.
    ClickBand(kList, 0, "the Games group's list");
    e2e::WaitUntil([] { return false; }, 1s);

    std::filesystem::rename(away, disc);
    ClickBand(kList, 1, "the Games group's list");
    ClickBand(kList, 0, "the Games group's list");
    Rest();
    ClickInMain(kScreenshot);
    std::optional<e2e::TopWindow> shot;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (shot = WindowTitled("Card Tower")).has_value(); }, 10s))
        << "no screenshot window for Card Tower with the disc back";
    x_.RequestClose(shot->id);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !WindowTitled("Card Tower"); }, 10s))
        << "the screenshot window did not close";
    ClickBand(kTree, 4, "EPOC's groups");
    ClickBand(kTree, 7, "the Games group");
    Rest();
    EXPECT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 10s))
        << "Card Games does not show its three programs with the disc back";
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// A category whose list reads slowly holds the window; a click on a row of
// the list as it showed, given meanwhile, is dropped rather than delivered
// onto the new list's row at that place. A click after it is as ever.
TEST_F(AutorunEndToEndTest, AClickGivenWhileASlowListReadsIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFaults("slow=1500:*/EpocList/Card Games.txt"));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(ShowTheGamesGroupList());
    const Shot noProgram = CaptureInMain(kInstall);

    ClickBand(kTree, 7, "the Games group");  // Card Games, read slowly
    ClickBand(kList, 1, "the Games group's list");
    Rest();
    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 20s))
        << "Card Games does not show its three programs";
    e2e::WaitUntil([] { return false; }, 1s);  // time for a click that should not come
    EXPECT_EQ(CaptureInMain(kInstall), noProgram) << "the click given while the list read chose a program";

    ClickBand(kList, 1, "the Card Games list");
    Rest();
    EXPECT_TRUE(e2e::WaitUntil([&] { return !(CaptureInMain(kInstall) == noProgram); }, 10s))
        << "a click after the slow read chose no program";
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// Whether the program has a file whose path ends in `name` open: a slow
// read of it is under way.
bool Holds(pid_t pid, const std::string& name)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code gone;
        const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
        if (!gone && target.size() >= name.size() &&
            target.compare(target.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

// While a category's list reads slowly the window answers the window
// manager's ping and paints what was covered, both through its event loop;
// the list it shows in the end is the category's. A program that runs no
// event loop (stopped) leaves the cover's colour, as the check must see.
TEST_F(AutorunEndToEndTest, TheWindowAnswersAndPaintsWhileASlowListReads)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFaults("slow=6000:*/EpocList/Card Games.txt"));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(ShowTheGamesGroupList());
    constexpr uint32_t kCover = 0xFF00FF;
    const Rect patch = InMain(Rect{300, 8, 80, 24});  // plain skin in the header
    const auto covered = [&] {
        for (const uint32_t pixel : x_.Capture(patch).pixels)
            if (pixel == kCover)
                return true;
        return false;
    };
    const auto coverAndUncover = [&] { x_.Uncover(x_.Cover(patch, kCover)); };

    kill(program_->Pid(), SIGSTOP);
    coverAndUncover();
    const bool keptWhileStopped = covered();
    kill(program_->Pid(), SIGCONT);
    ASSERT_TRUE(keptWhileStopped) << "the X server repaints for the program: the check below could not fail";
    ASSERT_TRUE(e2e::WaitUntil([&] { return !covered(); }, 20s)) << "the window did not repaint once running";

    ClickBand(kTree, 7, "the Games group");  // Card Games, read slowly
    ASSERT_TRUE(e2e::WaitUntil([&] { return Holds(program_->Pid(), "/EpocList/Card Games.txt"); }, 20s))
        << "the slow list was never read";
    EXPECT_TRUE(e2e::Pinger().Ping(mainId_, 20s)) << "the window did not answer the ping";
    coverAndUncover();
    EXPECT_TRUE(e2e::WaitUntil([&] { return !covered(); }, 20s)) << "the window did not repaint";
    EXPECT_TRUE(Holds(program_->Pid(), "/EpocList/Card Games.txt"))
        << "the window answered and painted only once the read had ended";

    ASSERT_TRUE(e2e::WaitUntil([&] { return TextBands(CaptureInMain(kList)).size() == 3; }, 60s))
        << "Card Games does not show its three programs";
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// A second category chosen while the first one's list reads slowly takes
// its place: the list shows the second one's programs, never the first's.
TEST_F(AutorunEndToEndTest, ASecondCategoryChosenDuringASlowReadShowsItsListAlone)
{
    // Arcade Games lists four programs, Tile Games one; both read slowly.
    ASSERT_NO_FATAL_FAILURE(StartWithFaults("slow=3000:*/EpocList/*Games.txt"));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(ShowTheGamesGroupList());
    ClickBand(kTree, 5, "the Games group");  // Arcade Games
    ASSERT_TRUE(e2e::WaitUntil([&] { return Holds(program_->Pid(), "/EpocList/Arcade Games.txt"); }, 20s))
        << "Arcade Games' list was never read";
    ClickBand(kTree, 10, "the Games group");  // Tile Games
    std::vector<size_t> seen;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            const size_t rows = TextBands(CaptureInMain(kList)).size();
            if (seen.empty() || seen.back() != rows)
                seen.push_back(rows);
            return rows == 1 && !Holds(program_->Pid(), "Games.txt");
        },
        60s))
        << "Tile Games does not show its one program";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 4u), 0) << "Arcade Games' list showed";
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// Exit and the close box end the program at once while a list reads: it
// does not wait for a read that would take minutes.
TEST_F(AutorunEndToEndTest, ExitAndTheCloseBoxEndTheProgramDuringASlowRead)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Exit");
        ASSERT_NO_FATAL_FAILURE(StartWithFaults("slow=300000:*/EpocList/Card Games.txt"));
        ASSERT_NO_FATAL_FAILURE(FindMainWindow());
        ASSERT_NO_FATAL_FAILURE(ShowTheGamesGroupList());
        ClickBand(kTree, 7, "the Games group");  // Card Games, read for five minutes
        ASSERT_TRUE(e2e::WaitUntil([&] { return Holds(program_->Pid(), "/EpocList/Card Games.txt"); }, 20s))
            << "the slow list was never read";
        if (closeBox)
            x_.RequestClose(mainId_);
        else
            ClickInMain(kExit);
        const std::optional<int> exitCode = program_->WaitForExit(60s);
        ASSERT_TRUE(exitCode.has_value()) << "the program waited for the read";
        EXPECT_EQ(*exitCode, 0);
    }
}

// Install's roads on the sample disc: what the box offers when nothing opens
// an installer, a runtime that writes beside the installer it is given, an
// image that can no longer be read where the installer lies.
namespace {

// Every entry below a folder, '/'-separated, folders with a trailing '/'.
std::vector<std::string> TreeOf(const std::filesystem::path& top)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        entries.push_back(std::filesystem::relative(entry.path(), top).string() + (entry.is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Write bits back on all below `top`, which the read-only road took away
// from another user than root.
void MakeWritable(const std::filesystem::path& top)
{
    std::error_code ec;
    std::filesystem::permissions(top, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(top, ec); !ec && it != end(it); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ec);
}

}  // namespace

class InstallRoadsEndToEndTest : public AutorunEndToEndTest {
protected:
    // The parts of the program's dialogs, as atspi_dialog.py lists them.
    std::vector<std::string> DialogLines() { return AccessibleLines(ATSPI_DIALOG_SCRIPT, "dialogs", {"list"}); }

    bool DialogShows(const std::string& line)
    {
        const std::vector<std::string> lines = DialogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The user's hand in a dialog: a button pressed, a field's text typed.
    bool InDialog(const std::string& command, const std::string& argument)
    {
        e2e::ProgramProcess hand(SYSTEM_PYTHON3,
                                 {ATSPI_DIALOG_SCRIPT, std::to_string(program_->Pid()), command, argument}, work_,
                                 work_ / "bin", work_ / "hand.log");
        return hand.WaitForExit(20s) == 0;
    }

    // A menu of the program's showing.
    std::optional<e2e::TopWindow> ShownMenu()
    {
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            if (window.popup && window.geometry.width > 60 && window.geometry.height > 30)
                return window;
        return std::nullopt;
    }

    // A window of the program's other than the main one, titled `title`.
    std::optional<e2e::TopWindow> DialogTitled(const std::string& title)
    {
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            if (window.id != mainId_ && window.title == title && !window.popup)
                return window;
        return std::nullopt;
    }

    // That window given the keyboard, as a window manager would.
    void FocusDialog(const std::string& title)
    {
        std::optional<e2e::TopWindow> window;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (window = DialogTitled(title)).has_value(); }, 30s))
            << "no window titled " << title;
        x_.GiveFocus(window->id);
    }

    // ... and Return pressed in it.
    void ReturnIn(const std::string& title)
    {
        ASSERT_NO_FATAL_FAILURE(FocusDialog(title));
        x_.PressKey(XK_Return);
    }

    // Card Tower chosen (ChooseCardTower), then Install.
    void InstallCardTower()
    {
        ASSERT_NO_FATAL_FAILURE(ChooseCardTower());
        ClickInMain(kInstall);
    }

    // An xdg-open standing for a runtime registered for installers: it notes
    // what it was given, and whether it could write beside it and in the
    // disc's folder `disc` (beside=written disc=refused) in runtime.N.
    void WriteRuntime(const std::filesystem::path& disc)
    {
        const std::string record = record_.string();
        const std::string notes = (work_ / "runtime").string();
        test_support::WriteScript(
            work_ / "bin", "xdg-open",
            "n=0; while [ -e '" + record + ".'$n ]; do n=$((n+1)); done\n" + "printf '%s\\0' \"$@\" > '" + record +
                ".tmp'\n" + "mv '" + record + ".tmp' '" + record + ".'$n\n" +
                "if touch \"${1%/*}/runtime-was-here\" 2>/dev/null; then b=written; else b=refused; fi\n" +
                "if touch '" + (disc / "Coll" / "runtime-was-here").string() +
                "' 2>/dev/null; then d=written; else d=refused; fi\n" + "echo \"beside=$b disc=$d\" > '" + notes +
                ".'$n\n");
    }

    std::string RuntimeNote(int n) const
    {
        std::ifstream in(work_.string() + "/runtime." + std::to_string(n));
        std::string line;
        std::getline(in, line);
        return line;
    }

    const std::filesystem::path installer_ = std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis";
};

// No program is registered for the installer and no file manager answers:
// the box keeps the shell's words and offers the roads; "Распаковать в
// папку…" asks the folder and the language and lays the installer out as
// --extract does.
TEST_F(InstallRoadsEndToEndTest, WithNothingToOpenItTheBoxOffersTheRoadsAndUnpacksAsExtractDoes)
{
    test_support::WriteXdgMime(work_ / "bin", "", mimeRecord_);
    const std::filesystem::path window = work_ / "unpacked-by-the-window";
    std::filesystem::create_directories(window);
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(InstallCardTower());

    const std::string told =
        "label Не удалось открыть файл " + installer_.string() + ". Скопируйте его на карманный компьютер.";
    ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows(told); }, 30s))
        << "no box with the shell's words; the dialogs show:\n"
        << testing::PrintToString(DialogLines());
    const std::vector<std::string> box = DialogLines();
    EXPECT_NE(std::find(box.begin(), box.end(), "button Распаковать в папку…"), box.end());
    // No ncpd where the test desktop has the shell look: the line says to
    // start it, and the device road is not offered; nothing to save from the
    // disc itself.
    EXPECT_NE(std::find(box.begin(), box.end(),
                        "label Запустите ncpd (пакет plptools): через него идёт связь с карманным компьютером по "
                        "кабелю."),
              box.end())
        << testing::PrintToString(box);
    for (const std::string& line : box) {
        EXPECT_EQ(line.find("На устройство"), std::string::npos) << line;
        EXPECT_EQ(line.find("Сохранить копию"), std::string::npos) << line;
    }
    ASSERT_TRUE(InDialog("press", "Распаковать в папку…"));

    // Qt's folder dialog: the folder typed in its field.
    ASSERT_NO_FATAL_FAILURE(FocusDialog("Распаковать в папку"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return InDialog("type", window.string()); }, 30s))
        << "no field to type the folder in";
    ASSERT_NO_FATAL_FAILURE(ReturnIn("Распаковать в папку"));
    // Card Tower is in English and Russian: the first proposed.
    ASSERT_NO_FATAL_FAILURE(ReturnIn("Язык программы"));
    const std::string done = "label Распаковано в папку " + window.string() + ": Card Tower 1.15 (EN).";
    ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows(done); }, 30s)) << "no outcome; the dialogs show:\n"
                                                                        << testing::PrintToString(DialogLines());
    ASSERT_NO_FATAL_FAILURE(ReturnIn("Autorun"));

    const std::filesystem::path extracted = work_ / "unpacked-by-extract";
    e2e::ProgramProcess extract(AUTORUN_EXE, {"--extract", SAMPLE_DISC_DIR, "Card Tower", extracted.string()},
                                work_ / "cwd", work_ / "bin", work_ / "extract.log");
    ASSERT_EQ(extract.WaitForExit(60s), 0) << extract.LogTail();
    const std::vector<std::string> tree = TreeOf(window);
    EXPECT_EQ(tree, TreeOf(extracted));
    EXPECT_NE(std::find(tree.begin(), tree.end(), "C/System/Install/Card Tower.sis"), tree.end())
        << testing::PrintToString(tree);
    for (const std::string& entry : tree) {
        if (!entry.ends_with("/")) {
            EXPECT_EQ(disc_images::ReadAll(window / entry), disc_images::ReadAll(extracted / entry)) << entry;
        }
    }

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_EQ(ShellCalls().size(), 1u);
}

// A runtime registered for installers writes its own files beside the one it
// is given: from a disc folder no program may write in, and from the disc's
// image, it gets a copy of its own, outside the disc, beside which it can
// write; the copy goes when the shell ends.
TEST_F(InstallRoadsEndToEndTest, ARuntimeGetsACopyItCanWriteBesideFromAReadOnlyFolderAndFromTheImage)
{
    const std::filesystem::path disc = work_ / "disc";
    std::filesystem::copy(SAMPLE_DISC_DIR, disc, std::filesystem::copy_options::recursive);
    const std::filesystem::path cache = work_ / "cache";
    WriteRuntime(disc);
    {
        e2e::ProgramProcess probe(READ_ONLY_FOLDER_SCRIPT, {disc.string(), "true"}, work_, work_ / "bin",
                                  work_ / "probe.log");
        const std::optional<int> status = probe.WaitForExit(30s);
        MakeWritable(disc);
        if (status == 77)
            GTEST_SKIP() << "no read-only folder here: " << probe.LogTail();
        ASSERT_EQ(status, 0) << probe.LogTail();
    }

    // The folder disc, read-only to the program and all it starts.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    program_ = std::make_unique<e2e::ProgramProcess>(
        READ_ONLY_FOLDER_SCRIPT, std::vector<std::string>{disc.string(), AUTORUN_EXE, disc.string()}, work_ / "cwd",
        work_ / "bin", work_ / "autorun.log");
    unsetenv("XDG_CACHE_HOME");
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(InstallCardTower());
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 1 && !RuntimeNote(0).empty(); }, 30s))
        << "Install opened nothing";
    const std::filesystem::path fromFolder = ShellCalls()[0].at(0);
    EXPECT_EQ(RuntimeNote(0), "beside=written disc=refused") << "the folder was not read-only, or the copy is";
    EXPECT_EQ(fromFolder.filename(), "cardtower.sis");
    EXPECT_EQ(fromFolder.parent_path().filename(), "Coll");
    EXPECT_EQ(fromFolder.parent_path().parent_path().parent_path(), cache / "discshell");
    EXPECT_TRUE(fromFolder.parent_path().parent_path().filename().string().starts_with("disc-")) << fromFolder;
    EXPECT_EQ(disc_images::ReadAll(fromFolder), disc_images::ReadAll(installer_));
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_FALSE(std::filesystem::exists(fromFolder)) << "the copy outlived the shell";
    MakeWritable(disc);

    // The disc's image.
    const std::filesystem::path iso = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, iso, false);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    Start(iso.string());
    unsetenv("XDG_CACHE_HOME");
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(InstallCardTower());
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 2 && !RuntimeNote(1).empty(); }, 30s))
        << "Install opened nothing";
    const std::filesystem::path fromImage = ShellCalls()[1].at(0);
    EXPECT_EQ(RuntimeNote(1).substr(0, 14), "beside=written");
    ExpectInstallerCopy(fromImage, cache);
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
    EXPECT_FALSE(std::filesystem::exists(fromImage)) << "the copy outlived the shell";
}

// The disc's image cut to half its length while the shell runs: Install of a
// program whose installer lay past the cut says the readers' own words and
// hands nothing on, and the shell carries on.
TEST_F(InstallRoadsEndToEndTest, AnImageCutUnderTheShellGivesItsOwnErrorAndHandsNothingOn)
{
    const std::filesystem::path iso = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, iso, false);
    const std::string whole = disc_images::ReadAll(iso);
    const std::size_t installerAt = whole.find(disc_images::ReadAll(installer_));
    ASSERT_NE(installerAt, std::string::npos);
    setenv("XDG_CACHE_HOME", (work_ / "cache").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility(iso.string()));
    unsetenv("XDG_CACHE_HOME");
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(ChooseCardTower());
    // Half, or sooner if the installer starts before it.
    std::filesystem::resize_file(iso, std::min(whole.size() / 2, installerAt));
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows("label Cannot open file \\Coll\\cardtower.sis."); }, 30s))
        << "no error box; the dialogs show:\n"
        << testing::PrintToString(DialogLines());
    ASSERT_NO_FATAL_FAILURE(DismissTheErrorBox("the installer past the cut"));
    EXPECT_TRUE(ShellCalls().empty()) << ShellCalls()[0][0];
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// Install's menu, for a user who wants another road although a runtime is
// registered: from the right button at the pointer, and from the menu key
// and Shift+F10 under Install once the keyboard is on it; its first entry
// does what a click does. (Its entries: Unit1Test, InstallDialogsTest.)
TEST_F(InstallRoadsEndToEndTest, InstallsMenuComesFromTheRightButtonAndTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAccessibility());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(InstallCardTower());
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 1; }, 10s)) << "Install opened nothing";
    const int atX = main_.x + kInstall.x + 20, atY = main_.y + kInstall.y + 15;
    x_.Click(atX, atY, 3);
    std::optional<e2e::TopWindow> menu;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (menu = ShownMenu()).has_value(); }, 10s))
        << "the right button gave no menu";
    EXPECT_EQ(menu->geometry.x, atX);
    EXPECT_EQ(menu->geometry.y, atY);
    x_.PressKey(XK_Escape);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !ShownMenu(); }, 10s)) << "Escape left the menu";

    // The keyboard: from the list, Tab comes to the card, then to Install.
    ASSERT_NO_FATAL_FAILURE(ChooseRowAndWaitForItsCard(0, 1));
    ASSERT_EQ(CardTexts(), CardTowersCard());
    x_.PressKey(XK_Tab);
    x_.PressKey(XK_Tab);
    for (const unsigned long key : {XK_Menu, XK_F10}) {
        SCOPED_TRACE(key == XK_Menu ? "the menu key" : "Shift+F10");
        if (key == XK_Menu)
            x_.PressKey(XK_Menu);
        else
            x_.PressKey(XK_Shift_L, XK_F10);
        ASSERT_TRUE(e2e::WaitUntil([&] { return (menu = ShownMenu()).has_value(); }, 10s)) << "no menu";
        EXPECT_EQ(menu->geometry.x, main_.x + kInstall.x);
        EXPECT_EQ(menu->geometry.y, main_.y + kInstall.y + kInstall.height);
        if (key == XK_Menu) {
            x_.PressKey(XK_Escape);
            ASSERT_TRUE(e2e::WaitUntil([&] { return !ShownMenu(); }, 10s));
        }
    }
    // Its first entry is Install's click.
    x_.PressKey(XK_Return);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 2; }, 10s)) << "the menu's Install opened nothing";
    EXPECT_EQ(ShellCalls()[1], ShellCalls()[0]);
    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// ---- Onto the handheld ----

// Install's road onto the handheld, through the real ncpd to the simulated
// one (tests/support/simdevice): what the user sees, and what the device
// received, read from its folders and its journal. Programs are found by
// the search and their result chosen by its text, so that programs added to
// the lists change nothing here.
class DeviceRoadEndToEndTest : public InstallRoadsEndToEndTest {
protected:
    static constexpr uint16_t kRussian = 16;
    static constexpr const char* kDash = " \xE2\x80\x94 ";  // between a result's name and its place

    void SetUp() override
    {
        InstallRoadsEndToEndTest::SetUp();
        if (simdevice_test::Ncpd().empty())
            GTEST_SKIP() << "needs ncpd (Debian package plptools, scripts/packages-test.txt): not installed";
    }

    // The program started with its accessibility on, looking for ncpd at `port`.
    void StartLookingAt(const std::string& port)
    {
        const char* old = std::getenv("DISCSHELL_NCPD_PORT");
        const std::optional<std::string> desktops = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("DISCSHELL_NCPD_PORT", port.c_str(), 1);
        StartWithAccessibility();
        if (desktops)
            setenv("DISCSHELL_NCPD_PORT", desktops->c_str(), 1);
        else
            unsetenv("DISCSHELL_NCPD_PORT");
    }

    // `typed` in the search's field, then the first result named `name`
    // chosen: its list shows with it selected.
    void Find(const std::string& typed, const std::string& name)
    {
        ClickInMain(kPrograms);
        Rest();
        ASSERT_TRUE(e2e::WaitUntil([&] { return !TextBands(CaptureInMain(kTree)).empty(); }, 30s))
            << "the category tree did not show";
        x_.PressKey(XK_Control_L, XK_f);
        for (const char c : typed)
            x_.PressKey(c == ' ' ? XK_space : static_cast<unsigned long>(static_cast<unsigned char>(c)));
        std::vector<std::string> rows;
        std::size_t row = 0;
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                rows = ListRows();
                for (row = 0; row < rows.size(); ++row)
                    if (rows[row].substr(4).starts_with(name + kDash))
                        return true;
                return false;
            },
            30s))
            << "no result for " << name << ":\n"
            << testing::PrintToString(rows);
        ASSERT_NO_FATAL_FAILURE(ClickBand(kList, row, "the search results"));
        Rest();
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                rows = ListRows();
                return std::find(rows.begin(), rows.end(), "[x] " + name) != rows.end();
            },
            30s))
            << name << " is not chosen in its list:\n"
            << testing::PrintToString(rows);
    }

    // The rows of the lists the showing dialogs hold.
    std::vector<std::string> DialogItems()
    {
        std::vector<std::string> items;
        for (const std::string& line : DialogLines())
            if (line.starts_with("item "))
                items.push_back(line.substr(5));
        return items;
    }

    // The box that nothing opened the installer, for `installer` (a host path).
    void WaitForTheBox(const std::string& installer)
    {
        const std::string told =
            "label Не удалось открыть файл " + installer + ". Скопируйте его на карманный компьютер.";
        ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows(told); }, 30s)) << "no box; the dialogs show:\n"
                                                                            << testing::PrintToString(DialogLines());
    }

    // An outcome box showing `text` is acknowledged, once no progress shows.
    void Acknowledge(const std::string& text)
    {
        ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows("label " + text); }, 120s))
            << "no outcome; the dialogs show:\n"
            << testing::PrintToString(DialogLines());
        // The progress goes once the install has ended.
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                const std::vector<std::string> lines = DialogLines();
                return std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.starts_with("label Установка на устройство: ");
                });
            },
            30s))
            << "the progress stayed";
        ASSERT_NO_FATAL_FAILURE(ReturnIn("Autorun"));
        ASSERT_TRUE(e2e::WaitUntil([&] { return !DialogShows("label " + text); }, 30s));
    }

    static std::vector<uint8_t> DiscBytes(const std::string& relative)
    {
        const std::string bytes = disc_images::ReadAll(std::filesystem::path(SAMPLE_DISC_DIR) / relative);
        return {bytes.begin(), bytes.end()};
    }

    // Every file on the device's drives, '/'-separated below the drives' folder.
    static std::vector<std::string> FilesOn(const simdevice_test::SimulatedDevice& device)
    {
        std::vector<std::string> files;
        for (const std::string& entry : TreeOf(device.Base() / "drives"))
            if (!entry.ends_with("/"))
                files.push_back(entry);
        return files;
    }
};

// No program is registered for installers: the box offers "На устройство"
// for the EPOC device that answers; the language is asked as the handheld
// asks it, its own first, and the drive for "!:" among its drives; the
// progress shows while the line carries the files, and the outcome names
// the program. The device holds the files of that language where the
// installer puts them, and the install record, and nothing else.
TEST_F(DeviceRoadEndToEndTest, AnEpocProgramGoesOntoTheDeviceInItsLanguageAndOnTheDriveChosen)
{
    test_support::WriteXdgMime(work_ / "bin", "", mimeRecord_);
    // A cable's rate; ncpd 1.0.13's retransmission time shrinks with the
    // rate (a second and a half at 19,200 baud), less than its eight frames
    // in flight can take on a loaded machine.
    simdevice_test::SimulatedDevice device(simdevice_test::DeviceOptions().WithLanguage(kRussian).WithBaud(115200));
    ASSERT_NO_FATAL_FAILURE(StartLookingAt(device.PortText()));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(Find("fax", "Fax Relay"));
    ClickInMain(kInstall);
    ASSERT_NO_FATAL_FAILURE(WaitForTheBox((std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "faxrelay.sis").string()));
    ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows("button На устройство"); }, 30s))
        << testing::PrintToString(DialogLines());
    ASSERT_TRUE(InDialog("press", "На устройство"));

    // The language: the device's own (Russian) first and proposed.
    ASSERT_NO_FATAL_FAILURE(FocusDialog("Язык программы"));
    std::vector<std::string> items;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (items = DialogItems()).size() == 2; }, 30s))
        << testing::PrintToString(DialogLines());
    EXPECT_EQ(items[0], "Русский (RU)");
    EXPECT_TRUE(items[1].ends_with("(EN)")) << items[1];
    ASSERT_NO_FATAL_FAILURE(ReturnIn("Язык программы"));

    // "!:": the device's drives with their media; D: chosen, below C:.
    ASSERT_NO_FATAL_FAILURE(FocusDialog("Диск устройства"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return (items = DialogItems()).size() == 2; }, 30s))
        << testing::PrintToString(DialogLines());
    EXPECT_TRUE(items[0].starts_with("C: оперативная память «Internal», свободно ")) << items[0];
    EXPECT_TRUE(items[1].starts_with("D: карта памяти «Disk», свободно ")) << items[1];
    x_.PressKey(XK_Down);
    x_.PressKey(XK_Return);

    // The device is held still once the first file is begun, so that the
    // progress shows however fast the line goes, and let go once it has.
    ASSERT_TRUE(e2e::WaitUntil([&] { return device.Journal().find("CREATE_FILE") != std::string::npos; }, 60s))
        << "nothing was written; the dialogs show:\n"
        << testing::PrintToString(DialogLines());
    kill(device.DevicePid(), SIGSTOP);
    const bool progress =
        e2e::WaitUntil([&] { return DialogShows("label Установка на устройство: Пересылка факсов 2.03"); }, 60s);
    kill(device.DevicePid(), SIGCONT);
    ASSERT_TRUE(progress) << "no progress; the dialogs show:\n" << testing::PrintToString(DialogLines());
    ASSERT_NO_FATAL_FAILURE(Acknowledge("Установлено на устройство: Пересылка факсов"));

    // What the device received: the plan of that language and drive, each
    // file with its bytes, the install record among them, and nothing more.
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(DiscBytes("Coll/faxrelay.sis"));
    const installing::Planned planned =
        installing::PlanProgramFile("\\Coll\\faxrelay.sis", bytes, {{kRussian}, true, 'D'});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    std::vector<std::string> expected;
    bool record = false;
    for (const installing::PlannedFile& file : planned.plan->files) {
        if (file.action == installing::FileAction::MadeByProgram)
            continue;
        SCOPED_TRACE(file.destination.Text());
        const std::filesystem::path host = device.HostPath(installing::DeviceBytes(file.destination));
        ASSERT_FALSE(host.empty());
        ASSERT_TRUE(std::filesystem::exists(host));
        const std::string there = disc_images::ReadAll(host);
        const auto wanted = unpack_fixtures::BytesOf(*planned.plan, file);
        EXPECT_EQ(std::vector<uint8_t>(there.begin(), there.end()), wanted);
        expected.push_back(std::filesystem::relative(host, device.Base() / "drives").string());
        record = record || (file.action == installing::FileAction::InstallRecord &&
                            file.destination.Text().starts_with("C:\\System\\Install\\"));
        if (file.action != installing::FileAction::InstallRecord) {
            EXPECT_EQ(file.destination.drive, 'D');
        }
    }
    EXPECT_TRUE(record) << "no install record in C:\\System\\Install\\";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesOn(device), expected);
    // The files went over the link as the device's own journal has them.
    EXPECT_NE(device.Journal().find("CREATE_FILE D:\\System\\Apps\\"), std::string::npos) << device.Journal();
    EXPECT_NE(device.Journal().find("CREATE_FILE C:\\System\\Install\\"), std::string::npos) << device.Journal();

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// A runtime is registered for the installer, so a click hands it over and no
// box shows; Install's menu still offers "На устройство", and a SIBO
// program from a Series3 list goes to its drive's \APP\ without a question.
TEST_F(DeviceRoadEndToEndTest, FromInstallsMenuASiboProgramLandsInApp)
{
    simdevice_test::SimulatedDevice device(simdevice_test::DeviceOptions().WithModel(simdevice_test::Model::Sibo));
    ASSERT_NO_FATAL_FAILURE(StartLookingAt(device.PortText()));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(Find("budget", "Budget Book"));
    ClickInMain(kInstall);
    const std::string program = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "Series3" / "budget.app").string();
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShellCalls().size() == 1; }, 30s)) << "Install opened nothing";
    EXPECT_EQ(ShellCalls()[0], std::vector<std::string>{program});

    x_.Click(main_.x + kInstall.x + 20, main_.y + kInstall.y + 15, 3);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShownMenu().has_value(); }, 30s)) << "the right button gave no menu";
    // "Установить", then "На устройство", taken only while a device answers.
    x_.PressKey(XK_Down);
    x_.PressKey(XK_Down);
    x_.PressKey(XK_Return);
    ASSERT_NO_FATAL_FAILURE(Acknowledge("Установлено на устройство: budget.app"));

    const std::filesystem::path host = device.HostPath("M:\\APP\\budget.app");
    ASSERT_FALSE(host.empty());
    ASSERT_TRUE(std::filesystem::exists(host)) << testing::PrintToString(FilesOn(device));
    EXPECT_EQ(disc_images::ReadAll(host), disc_images::ReadAll(program));
    EXPECT_EQ(FilesOn(device), std::vector<std::string>{std::filesystem::relative(host, device.Base() / "drives")});
    EXPECT_NE(device.Journal().find("rfsv16"), std::string::npos) << device.Journal();
    EXPECT_EQ(ShellCalls().size(), 1u) << "the device road handed something to the opener";

    ClickInMain(kExit);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithSuccess("the program did not end after Exit"));
}

// No device: without ncpd the box says to start it, with ncpd and no
// handheld on its link it says to connect the cable; neither offers the
// device road. Once the handheld is back, the next box offers it again.
TEST_F(DeviceRoadEndToEndTest, WithoutADeviceTheBoxSaysWhatToConnect)
{
    test_support::WriteXdgMime(work_ / "bin", "", mimeRecord_);
    const std::string installer = (std::filesystem::path(SAMPLE_DISC_DIR) / "Coll" / "faxrelay.sis").string();
    const auto offersTheDevice = [&] {
        const std::vector<std::string> lines = DialogLines();
        return std::find(lines.begin(), lines.end(), "button На устройство") != lines.end();
    };
    {
        const test_support::RefusedPort nothing;
        ASSERT_NO_FATAL_FAILURE(StartLookingAt(nothing.Text()));
        ASSERT_NO_FATAL_FAILURE(FindMainWindow());
        ASSERT_NO_FATAL_FAILURE(Find("fax", "Fax Relay"));
        ClickInMain(kInstall);
        ASSERT_NO_FATAL_FAILURE(WaitForTheBox(installer));
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                return DialogShows(
                    "label Запустите ncpd (пакет plptools): через него идёт связь с карманным "
                    "компьютером по кабелю.");
            },
            30s))
            << testing::PrintToString(DialogLines());
        EXPECT_FALSE(offersTheDevice());
        EXPECT_TRUE(DialogShows("button Распаковать в папку…"));
        ASSERT_TRUE(InDialog("press", "OK")) << testing::PrintToString(DialogLines());

        // Install's menu from the keyboard, its first entry highlighted:
        // the device road below it cannot be taken (the menu's keys pass
        // over it and its line), so the next is "Распаковать в папку…".
        // Tab comes to the card, then to Install, from the program's row.
        const std::vector<std::string> rows = ListRows();
        const auto chosen = std::find(rows.begin(), rows.end(), "[x] Fax Relay");
        ASSERT_NE(chosen, rows.end()) << testing::PrintToString(rows);
        ASSERT_GE(rows.size(), 2u);
        const auto row = static_cast<std::size_t>(chosen - rows.begin());
        ASSERT_NO_FATAL_FAILURE(ChooseRowAndWaitForItsCard(row, row == 0 ? 1 : 0));
        x_.PressKey(XK_Tab);
        x_.PressKey(XK_Tab);
        const std::size_t opened = ShellCalls().size();
        x_.PressKey(XK_Shift_L, XK_F10);
        ASSERT_TRUE(e2e::WaitUntil([&] { return ShownMenu().has_value(); }, 30s)) << "Shift+F10 gave no menu";
        x_.PressKey(XK_Down);
        x_.PressKey(XK_Return);
        ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows("dialog Распаковать в папку"); }, 30s))
            << testing::PrintToString(DialogLines());
        x_.PressKey(XK_Escape);
        ASSERT_TRUE(e2e::WaitUntil([&] { return !DialogShows("dialog Распаковать в папку"); }, 30s));
        EXPECT_EQ(ShellCalls().size(), opened) << "the menu's keys took Install's click";
        program_.reset();
    }

    simdevice_test::SimulatedDevice device;
    device.Vanish();
    ASSERT_TRUE(device.WaitForState("vanished", 30s));
    ASSERT_NO_FATAL_FAILURE(StartLookingAt(device.PortText()));
    ASSERT_NO_FATAL_FAILURE(FindMainWindow());
    ASSERT_NO_FATAL_FAILURE(Find("fax", "Fax Relay"));
    ClickInMain(kInstall);
    ASSERT_NO_FATAL_FAILURE(WaitForTheBox(installer));
    const std::string connect =
        "label Подключите кабель к карманному компьютеру и включите на нём связь с ПК: ncpd "
        "запущен, но устройство не отвечает.";
    ASSERT_TRUE(e2e::WaitUntil([&] { return DialogShows(connect); }, 30s)) << testing::PrintToString(DialogLines());
    EXPECT_FALSE(offersTheDevice());

    // The cable comes back: the next box offers the device.
    device.Return();
    ASSERT_TRUE(device.WaitForState("up", 60s)) << device.NcpdLog();
    ASSERT_TRUE(InDialog("press", "OK")) << testing::PrintToString(DialogLines());
    ASSERT_TRUE(e2e::WaitUntil([&] { return !DialogShows(connect); }, 30s));
    ClickInMain(kInstall);
    ASSERT_TRUE(e2e::WaitUntil(offersTheDevice, 30s)) << testing::PrintToString(DialogLines());
    EXPECT_FALSE(DialogShows(connect));
    EXPECT_TRUE(device.Journal().find("CREATE_FILE") == std::string::npos) << "something was written";
}
