// The real program started as a user starts it: with arguments or none, from
// one folder or another. Each case ends in an exit code, what the program
// printed, and the disc root it went on with, seen in its start-up log and
// in what its window shows.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramProcess.h"
#include "ScreenAreas.h"
#include "X11Driver.h"
#include "support/DiscImages.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using e2e::kExit;
const std::string kChooserTitle = "Выберите папку диска (в ней есть папка Coll)";
const std::string kImageChooserTitle = "Выберите образ диска";
const std::string kRootLog = "discshell.startup: disc root: ";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool HasColl(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "coll" && fs::is_directory(it->path(), ec))
            return true;
    }
    return false;
}

// Whether this machine has a disc of its own where the program would find it
// when started away from one: above the program, or among mounted media.
bool MachineHasADisc()
{
    for (fs::path dir = fs::path(AUTORUN_EXE).parent_path();; dir = dir.parent_path()) {
        if (HasColl(dir))
            return true;
        if (dir == dir.parent_path())
            break;
    }
    const char* user = std::getenv("USER");
    std::vector<fs::path> roots{"/media", "/mnt", "/run/media"};
    if (user) {
        roots.push_back(fs::path("/media") / user);
        roots.push_back(fs::path("/run/media") / user);
    }
    for (const fs::path& root : roots) {
        std::error_code ec;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (HasColl(it->path()))
                return true;
    }
    return false;
}

// Whether a file starts as no installer of any kind does: an EPOC installer
// has its third UID at byte 8, a SIBO program its own 16-byte header.
bool IsPlaceholder(const fs::path& file)
{
    const std::string bytes = ReadAll(file);
    const bool epoc = bytes.size() >= 12 && bytes.compare(8, 4, "\x19\x04\x00\x10", 4) == 0;
    const bool sibo = bytes.size() >= 16 && (bytes.compare(0, 16, std::string("OPLObjectFile**\0", 16)) == 0 ||
                                             bytes.compare(0, 16, std::string("ImageFileType**\0", 16)) == 0);
    return !epoc && !sibo;
}

// The sample disc's problems: the three it keeps on purpose, and one for each
// installer its lists open that is still a one-line placeholder (every file
// in Coll and Coll/Series3 named as a handheld's but the index and
// Coll/chess3.app, which no list opens; the program for the PC, the archive
// and the manual beside them are notes: see scripts/SAMPLE_DISC.md).
std::size_t SampleProblems()
{
    std::size_t problems = 3;
    const fs::path coll = fs::path(SAMPLE_DISC_DIR) / "Coll";
    for (const fs::path& folder : {coll, coll / "Series3"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (folder == coll && (name == "data.txt" || name == "chess3.app")) ||
                (extension != ".sis" && extension != ".app"))
                continue;
            problems += IsPlaceholder(entry.path()) ? 1 : 0;
        }
    }
    return problems;
}

const std::size_t kSampleProblems = SampleProblems();
const std::string kSampleProblemsLine = "\n" + std::to_string(kSampleProblems) + " problems found";

// "/a b" -> "file:///a%20b"
std::string FileUrl(const fs::path& path)
{
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

// The regular files below `folder`, from it, '/' between the names, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines = Lines(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A DAT read back by Python's XML parser: each rom of its first game as
// md5sum prints it, its size first checked against the file below the
// folder given; each rom of a game after it as "# GAME: MD5  NAME".
constexpr const char* kDatAsMd5sum = R"(
import os, sys, xml.etree.ElementTree as ET
sys.stdout.reconfigure(encoding="utf-8")
datafile = ET.parse(sys.argv[1]).getroot()
assert datafile.tag == "datafile", datafile.tag
games = datafile.findall("game")
for rom in games[0].findall("rom"):
    name = rom.get("name")
    size = os.path.getsize(os.path.join(sys.argv[2], name))
    assert int(rom.get("size")) == size, (name, rom.get("size"), size)
    print(rom.get("md5") + "  " + name)
for game in games[1:]:
    for rom in game.findall("rom"):
        print("# " + game.get("name") + ": " + rom.get("md5") + "  " + rom.get("name"))
)";

// What the user does when no disc is found: cancels the first question,
// or asks for a folder and cancels or types one, or asks for an image and
// types its name.
enum class Chooser { NotShown, CancelQuestion, Cancel, TypeFolder, TypeImage };

// The process name the kernel gives the program (what pgrep matches).
std::string ProcessName(pid_t pid)
{
    std::string name = ReadAll("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// The variables that name a display, unset while a program starts without one.
class NoDisplay {
public:
    NoDisplay()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~NoDisplay()
    {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name, value->c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct Case {
    std::string what{};
    std::vector<std::string> arguments{};
    fs::path workDir{};
    fs::path program = AUTORUN_EXE;
    int exitCode = 0;
    // Ending at once: what standard output holds, and the one line on
    // standard error that must hold `errorNames` (none when it is empty).
    std::vector<std::string> outputHas{};
    std::string errorNames{};
    // Opening the window: the root in use and whether its index loads.
    std::optional<fs::path> root{};
    bool loads = false;
    Chooser chooser = Chooser::NotShown;
    fs::path typed{};
    // The user chose no disc: the program ends with 2 and says so.
    bool noneChosen = false;
};

class CommandLineEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/e2eclXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work_ = fs::canonical(pattern);
        fs::create_directories(work_ / "cwd");
        fs::create_directories(work_ / "bin");
        fs::create_directories(work_ / "runtime");
        fs::permissions(work_ / "runtime", fs::perms::owner_all);
        // A runtime folder of its own keeps Qt quiet about a missing one, so
        // that standard error holds only what the program says.
        setenv("XDG_RUNTIME_DIR", (work_ / "runtime").c_str(), 1);
        setenv("QT_LOGGING_RULES", "discshell.startup.info=true", 1);
    }

    void TearDown() override
    {
        program_.reset();
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    // A disc made of links to the sample disc's entries.
    fs::path SampleDiscAt(const fs::path& folder) const
    {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(SAMPLE_DISC_DIR))
            fs::create_symlink(entry.path(), folder / entry.path().filename());
        return folder;
    }

    std::optional<e2e::TopWindow> Window(const std::function<bool(const e2e::TopWindow&)>& wanted)
    {
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            if (wanted(window))
                return window;
        return std::nullopt;
    }

    static bool IsMain(const e2e::TopWindow& w) { return w.geometry.width == 800 && w.geometry.height == 600; }
    // A dialog titled with the program's name. Its popups are titled so too:
    // the chooser's completion list may still show for a moment after the
    // chooser has closed (its folder read late, on a loaded machine).
    static bool IsErrorBox(const e2e::TopWindow& w)
    {
        return w.title == "Autorun" && w.geometry.width < 800 && !w.popup;
    }

    void TypeText(const std::string& text)
    {
        for (char c : text) {
            ASSERT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                        c == '/' || c == '-' || c == '.')
                << "cannot type " << c;
            x_.PressKey(c == '/'   ? XK_slash
                        : c == '-' ? XK_minus
                        : c == '.' ? XK_period
                                   : static_cast<unsigned long>(c));
        }
    }

    void PressOver(const e2e::TopWindow& window, unsigned long key)
    {
        x_.MoveTo(window.geometry.x + window.geometry.width / 2, window.geometry.y + window.geometry.height / 2);
        x_.PressKey(key);
    }

    // The window part of a case: the chooser if any, then the error box or
    // none, then the main window, closed with Exit.
    void GoThroughTheWindows(const Case& c)
    {
        if (c.chooser != Chooser::NotShown) {
            // First the question: a folder (the default button), an image
            // (the next one), or cancel.
            std::optional<e2e::TopWindow> question;
            ASSERT_TRUE(e2e::WaitUntil([&] { return (question = Window(IsErrorBox)).has_value(); }, 60s))
                << "no question when no disc was found";
            if (c.chooser == Chooser::CancelQuestion) {
                PressOver(*question, XK_Escape);
            } else if (c.chooser == Chooser::TypeImage) {
                PressOver(*question, XK_Tab);
                x_.PressKey(XK_space);
            } else {
                PressOver(*question, XK_Return);
            }
            ASSERT_TRUE(e2e::WaitUntil(
                [&] { return !Window([&](const e2e::TopWindow& w) { return w.id == question->id; }); }, 60s))
                << "the question stayed";
        }
        if (c.chooser != Chooser::NotShown && c.chooser != Chooser::CancelQuestion) {
            const std::string title = c.chooser == Chooser::TypeImage ? kImageChooserTitle : kChooserTitle;
            std::optional<e2e::TopWindow> chooser;
            ASSERT_TRUE(e2e::WaitUntil(
                [&] {
                    return (chooser = Window([&](const e2e::TopWindow& w) { return w.title == title; })).has_value();
                },
                60s))
                << "no chooser titled " << title;
            if (c.chooser == Chooser::Cancel) {
                PressOver(*chooser, XK_Escape);
                // The question comes back, and is cancelled in turn.
                std::optional<e2e::TopWindow> again;
                ASSERT_TRUE(e2e::WaitUntil([&] { return (again = Window(IsErrorBox)).has_value(); }, 60s))
                    << "the question did not come back after the chooser was cancelled";
                PressOver(*again, XK_Escape);
            } else {
                x_.MoveTo(chooser->geometry.x + chooser->geometry.width / 2,
                          chooser->geometry.y + chooser->geometry.height / 2);
                ASSERT_NO_FATAL_FAILURE(TypeText(c.typed.string()));
                x_.PressKey(XK_Return);
            }
        }

        if (c.noneChosen)
            return;

        // The main window's first frame does not wait for the disc: the
        // index is read after it, as the first action, and one that cannot
        // be read is an error box over the window.
        std::optional<e2e::TopWindow> main;
        ASSERT_TRUE(e2e::WaitUntil([&] { return (main = Window(IsMain)).has_value(); }, 60s))
            << "the main window did not appear";
        // The program keeps its name, also once it has started itself again.
        EXPECT_EQ(ProcessName(program_->Pid()), c.program.filename().string().substr(0, 15));
        if (!c.loads) {
            std::optional<e2e::TopWindow> box;
            EXPECT_TRUE(e2e::WaitUntil([&] { return (box = Window(IsErrorBox)).has_value(); }, 60s))
                << "no error box on a folder without a disc";
            if (!box)
                e2e::SavePpm(x_.Capture(e2e::Rect{0, 0, 1280, 1024}), "e2e-command-line-failure.ppm");
            else
                PressOver(*box, XK_Return);
        } else {
            // Programs runs after the index was read, and after any box it
            // brought was closed: the tree shows, with no box.
            x_.Click(main->geometry.x + e2e::kPrograms.x + e2e::kPrograms.width / 2,
                     main->geometry.y + e2e::kPrograms.y + e2e::kPrograms.height / 2);
            const e2e::Rect tree{main->geometry.x + e2e::kTree.x, main->geometry.y + e2e::kTree.y, e2e::kTree.width,
                                 e2e::kTree.height};
            EXPECT_TRUE(e2e::WaitUntil([&] { return !e2e::TextBands(x_.Capture(tree)).empty(); }, 60s))
                << "the category tree did not show";
            EXPECT_FALSE(Window(IsErrorBox).has_value()) << "an error box on a disc that loads";
        }
        x_.Click(main->geometry.x + kExit.x + kExit.width / 2, main->geometry.y + kExit.y + kExit.height / 2);
    }

    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        const fs::path out = work_ / "stdout";
        const fs::path err = work_ / "stderr";
        {
            // What ends at once needs no display: it is started without one.
            std::optional<NoDisplay> noDisplay;
            if (!c.root && !c.noneChosen)
                noDisplay.emplace();
            program_ =
                std::make_unique<e2e::ProgramProcess>(c.program, c.arguments, c.workDir, work_ / "bin", out, err);
        }
        if (c.root || c.noneChosen) {
            ASSERT_NO_FATAL_FAILURE(GoThroughTheWindows(c));
        }
        const std::optional<int> exitCode = program_->WaitForExit(60s);
        const std::string output = ReadAll(out);
        const std::string errors = ReadAll(err);
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end\n" << errors;
        EXPECT_EQ(*exitCode, c.exitCode) << errors;
        for (const std::string& part : c.outputHas)
            EXPECT_NE(output.find(part), std::string::npos) << part << " not in:\n" << output;

        if (c.noneChosen) {
            EXPECT_EQ(errors, fs::path(AUTORUN_EXE).filename().string() + ": no disc was chosen\n");
        } else if (c.root) {
            const std::vector<std::string> lines = Lines(errors);
            EXPECT_NE(std::find(lines.begin(), lines.end(), kRootLog + c.root->string()), lines.end())
                << "root " << *c.root << " not in:\n"
                << errors;
        } else if (c.errorNames.empty()) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(Lines(errors).size(), 1u) << errors;
            EXPECT_NE(errors.find(c.errorNames), std::string::npos) << c.errorNames << " not named in: " << errors;
            EXPECT_EQ(output, "");
        }
        program_.reset();
    }

    struct Output {
        int exitCode = -1;
        std::string text;
        std::string errors;
    };

    // A program run to its end in `dir` without a display: the program
    // itself, or another tool beside it.
    Output RunToEnd(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& dir)
    {
        NoDisplay noDisplay;
        e2e::ProgramProcess process(program, arguments, dir, work_ / "bin", work_ / "stdout", work_ / "stderr");
        const std::optional<int> exitCode = process.WaitForExit(60s);
        EXPECT_TRUE(exitCode.has_value()) << program << " did not end";
        return Output{exitCode.value_or(-1), ReadAll(work_ / "stdout"), ReadAll(work_ / "stderr")};
    }

    fs::path work_;
    e2e::X11Driver x_;
    std::unique_ptr<e2e::ProgramProcess> program_;
};

TEST_F(CommandLineEndToEndTest, ArgumentsThatEndTheProgramAtOnce)
{
    const fs::path cwd = work_ / "cwd";
    const fs::path missing = work_ / "no such disc";
    const fs::path file = work_ / "a file";
    std::ofstream(file) << "x";
    // A disc with an empty screenshot index and no lists: nothing to find.
    const fs::path clean = work_ / "clean";
    fs::create_directories(clean / "Coll");
    std::ofstream(clean / "Coll" / "data.txt").flush();
    const std::string exe = fs::path(AUTORUN_EXE).filename().string();
    const fs::path image = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, image);
    const fs::path damaged = work_ / "damaged.zip";
    std::ofstream(damaged) << "PK\x03\x04" << std::string(64, 'z');
    // "zip -r disc.zip DISC": the disc one folder down.
    fs::create_directories(work_ / "wrap");
    fs::copy(SAMPLE_DISC_DIR, work_ / "wrap" / "DISC", fs::copy_options::recursive);
    const fs::path folderZip = work_ / "folder.zip";
    disc_images::ZipFolder(work_ / "wrap", folderZip);

    const Case cases[] = {
        {.what = "help",
         .arguments = {"--help"},
         .workDir = cwd,
         .outputHas = {"Usage:", "[root]", "file://", "--version", "ISO 9660", "ZIP", "--check", "--catalogue",
                       "--manifest", "--format dat|sha256sum", "--against FILE", "--shelf DIR",
                       "Exit status:", "  2   wrong arguments"}},
        {.what = "Qt's own options are left to Qt",
         .arguments = {"-platform", "offscreen", "--version"},
         .workDir = cwd,
         .outputHas = {exe + " " DISCSHELL_VERSION "\n"}},
        {.what = "short help", .arguments = {"-h"}, .workDir = cwd, .outputHas = {"Usage:"}},
        {.what = "help wins over a root",
         .arguments = {SAMPLE_DISC_DIR, "--help"},
         .workDir = cwd,
         .outputHas = {"Usage:"}},
        {.what = "version",
         .arguments = {"--version"},
         .workDir = cwd,
         .outputHas = {exe + " " DISCSHELL_VERSION "\n"}},
        {.what = "an unknown option", .arguments = {"--bogus"}, .workDir = cwd, .exitCode = 2, .errorNames = "bogus"},
        {.what = "an unknown option beside a good root",
         .arguments = {SAMPLE_DISC_DIR, "-z"},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "'z'"},
        {.what = "a root that does not exist",
         .arguments = {missing.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = missing.string()},
        {.what = "a relative root that does not exist",
         .arguments = {"nowhere"},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "'nowhere'"},
        {.what = "a URL of a folder that does not exist",
         .arguments = {FileUrl(missing)},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = FileUrl(missing)},
        {.what = "a file as the root",
         .arguments = {file.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = file.string()},
        {.what = "two roots",
         .arguments = {SAMPLE_DISC_DIR, cwd.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = cwd.string()},
        {.what = "checking a clean disc",
         .arguments = {"--check", clean.string()},
         .workDir = cwd,
         .outputHas = {"0 lists, 0 programs", "No problems found."}},
        {.what = "checking the current folder",
         .arguments = {"--check"},
         .workDir = clean,
         .outputHas = {"No problems found."}},
        {.what = "checking the sample disc",
         .arguments = {"--check", SAMPLE_DISC_DIR},
         .workDir = cwd,
         .exitCode = 1,
         .outputHas = {"\\Coll\\chess3.app: no list reaches it", kSampleProblemsLine}},
        {.what = "checking as JSON",
         .arguments = {"--check", "--json", SAMPLE_DISC_DIR},
         .workDir = cwd,
         .exitCode = 1,
         .outputHas = {"\"problems\": " + std::to_string(kSampleProblems) + ",", "\"odd-index\": ["}},
        {.what = "checking an image of the sample disc",
         .arguments = {"--check", image.string()},
         .workDir = cwd,
         .exitCode = 1,
         .outputHas = {"\\Coll\\chess3.app: no list reaches it", kSampleProblemsLine}},
        // A shelf is refused before any window when none of its discs opens.
        {.what = "a shelf with no disc that opens",
         .arguments = {"--shelf", clean.string() + "/Coll"},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "no disc on the shelf"},
        {.what = "a shelf that does not exist",
         .arguments = {"--shelf", missing.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "cannot read the shelf '" + missing.string() + "'"},
        {.what = "a damaged disc image as the root",
         .arguments = {damaged.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = damaged.string()},
        {.what = "checking a damaged disc image",
         .arguments = {"--check", damaged.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = damaged.string()},
        {.what = "checking a damaged disc image as JSON",
         .arguments = {"--check", "--json", damaged.string()},
         .workDir = cwd,
         .exitCode = 2,
         .outputHas = {"\"root\": \"" + damaged.string() + "\"", "\"error\": \"the disc image cannot be read: "}},
        {.what = "checking a folder that holds no disc",
         .arguments = {"--check", cwd.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = cwd.string()},
        {.what = "checking a ZIP of the disc's folder",
         .arguments = {"--check", folderZip.string()},
         .workDir = cwd,
         .exitCode = 1,
         .outputHas = {"The disc is one folder down in the image: DISC/", kSampleProblemsLine}},
        {.what = "the catalogue of a clean disc",
         .arguments = {"--catalogue", clean.string()},
         .workDir = cwd,
         .outputHas = {"\"problems\": 0,", "\"programs\": []"}},
        {.what = "the catalogue of a root that does not exist",
         .arguments = {"--catalogue", missing.string()},
         .workDir = cwd,
         .exitCode = 2,
         .outputHas = {"\"error\": \"no such folder or file\""}},
        {.what = "the catalogue and the check at once",
         .arguments = {"--catalogue", "--check", SAMPLE_DISC_DIR},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--check and --catalogue go alone"},
        {.what = "checking a root that does not exist",
         .arguments = {"--check", missing.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = missing.string()},
        {.what = "the manifest of a clean disc",
         .arguments = {"--manifest", clean.string()},
         .workDir = cwd,
         .outputHas = {"<datafile>", "<game name=\"clean\">",
                       "<rom name=\"Coll/data.txt\" size=\"0\" crc=\"00000000\" "
                       "md5=\"d41d8cd98f00b204e9800998ecf8427e\""}},
        {.what = "the manifest of a folder that holds no disc",
         .arguments = {"--manifest", cwd.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = cwd.string()},
        {.what = "a manifest in a format there is none of",
         .arguments = {"--manifest", "--format", "md5sum", clean.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--format takes dat or sha256sum, not 'md5sum'"},
        {.what = "the manifest and the check at once",
         .arguments = {"--manifest", "--check", clean.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--manifest goes alone"},
        {.what = "checking against a manifest that does not exist",
         .arguments = {"--check", clean.string(), "--against", "no such.dat"},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "Cannot read the manifest " + (cwd / "no such.dat").string()},
        {.what = "checking against a file that is no manifest",
         .arguments = {"--check", clean.string(), "--against", file.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "Cannot read the manifest " + file.string()},
        {.what = "checking against a manifest as JSON",
         .arguments = {"--check", "--json", clean.string(), "--against", file.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--json goes with --check alone, not with --against"},
        {.what = "a manifest to check against without checking",
         .arguments = {"--against", file.string()},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--against goes with --check"},
        {.what = "JSON without checking",
         .arguments = {"--json"},
         .workDir = cwd,
         .exitCode = 2,
         .errorNames = "--json"},
    };
    for (const Case& c : cases)
        ASSERT_NO_FATAL_FAILURE(Run(c));
}

// Started from a desktop, standard error reaches no one: a root that cannot
// be used is said in a box too, and the program ends with 2 once it is
// closed. From a terminal the line alone says it.
TEST_F(CommandLineEndToEndTest, AStartupFailureIsShownInABoxWhenNoTerminalReadsIt)
{
    const fs::path damaged = work_ / "damaged.zip";
    std::ofstream(damaged) << "PK\x03\x04" << std::string(64, 'z');
    const fs::path cwd = work_ / "cwd";
    const fs::path out = work_ / "stdout";
    const fs::path err = work_ / "stderr";

    program_ = std::make_unique<e2e::ProgramProcess>(AUTORUN_EXE, std::vector<std::string>{damaged.string()}, cwd,
                                                     work_ / "bin", out, err);
    std::optional<e2e::TopWindow> box;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (box = Window(IsErrorBox)).has_value(); }, 60s))
        << "no box for a damaged image\n"
        << ReadAll(err);
    EXPECT_FALSE(program_->WaitForExit(500ms).has_value()) << "the program ended with its box up";
    PressOver(*box, XK_Return);
    EXPECT_EQ(program_->WaitForExit(60s), 2);
    const std::vector<std::string> lines = Lines(ReadAll(err));
    ASSERT_EQ(lines.size(), 1u) << ReadAll(err);
    EXPECT_NE(lines[0].find(damaged.string()), std::string::npos) << lines[0];
    program_.reset();

    // Standard error on a terminal: no box, the program ends at once.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const fs::path terminalPath = ptsname(terminal);
    program_ = std::make_unique<e2e::ProgramProcess>(AUTORUN_EXE, std::vector<std::string>{damaged.string()}, cwd,
                                                     work_ / "bin", out, terminalPath);
    EXPECT_EQ(program_->WaitForExit(60s), 2);
    std::string said(4096, '\0');
    const ssize_t got = read(terminal, said.data(), said.size());
    said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_NE(said.find(damaged.string()), std::string::npos) << said;
    program_.reset();

    // On a terminal, but launched by the desktop from the shell's entry
    // (a session started from a console hands its terminal down): a box.
    setenv("GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/" DISCSHELL_APP_ID ".desktop", 1);
    program_ = std::make_unique<e2e::ProgramProcess>(AUTORUN_EXE, std::vector<std::string>{damaged.string()}, cwd,
                                                     work_ / "bin", out, terminalPath);
    unsetenv("GIO_LAUNCHED_DESKTOP_FILE");
    ASSERT_TRUE(e2e::WaitUntil([&] { return (box = Window(IsErrorBox)).has_value(); }, 60s))
        << "no box for a launch from the desktop entry";
    PressOver(*box, XK_Return);
    EXPECT_EQ(program_->WaitForExit(60s), 2);
    close(terminal);
}

// What --check --json and --catalogue say of the sample disc, as a folder
// and as an ISO image: the same programs with the same details, the same
// findings, and every finding about a program among its problems (and
// nothing else there).
TEST_F(CommandLineEndToEndTest, TheCheckAndTheCatalogueAgreeOnTheSampleDiscAndItsImage)
{
    using Json = nlohmann::json;
    const fs::path image = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, image);
    const auto run = [&](const std::vector<std::string>& arguments) {
        Output output = RunToEnd(AUTORUN_EXE, arguments, work_ / "cwd");
        EXPECT_EQ(output.errors, "");
        return output;
    };
    // Without the root, which names the folder or the image.
    std::optional<Json> folderCheck, folderCatalogue;
    for (const fs::path& root : {fs::path(SAMPLE_DISC_DIR), image}) {
        SCOPED_TRACE(root.string());
        const Output text = run({"--check", root.string()});
        const Output checked = run({"--check", "--json", root.string()});
        const Output exported = run({"--catalogue", root.string()});
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_EQ(exported.exitCode, 1);
        Json check = Json::parse(checked.text, nullptr, false);
        Json catalogue = Json::parse(exported.text, nullptr, false);
        ASSERT_FALSE(check.is_discarded()) << checked.text;
        ASSERT_FALSE(catalogue.is_discarded()) << exported.text;

        EXPECT_EQ(check["problems"], kSampleProblems);
        EXPECT_EQ(catalogue["problems"], check["problems"]);
        EXPECT_EQ(catalogue["noteCount"], check["noteCount"]);
        EXPECT_NE(text.text.find(kSampleProblemsLine), std::string::npos) << text.text;
        ASSERT_EQ(catalogue["programs"].size(), check["programs"].get<std::size_t>());

        // (list, line, kind, message): every finding about a program, and
        // every problem the catalogue gives a program.
        std::set<std::tuple<std::string, int, std::string, std::string>> findings, problems;
        for (const char* severity : {"findings", "notes"}) {
            for (const auto& [kind, ofKind] : check[severity].items()) {
                for (const Json& finding : ofKind)
                    for (const Json& program : finding["programs"])
                        findings.emplace(program["list"], program["line"], kind, finding["message"]);
            }
        }
        std::set<std::pair<std::string, int>> entries;
        for (const Json& program : catalogue["programs"]) {
            EXPECT_TRUE(entries.emplace(program["list"], program["line"]).second) << program.dump();
            for (const Json& problem : program["problems"])
                problems.emplace(program["list"], program["line"], problem["kind"], problem["message"]);
            // Each program's installer is read: a placeholder has its size
            // and SHA-256 and no details; a real installer its details.
            if (!program["installer"].is_null() && program["kind"] != "folder") {
                EXPECT_TRUE(program["size"].is_number()) << program.dump();
                EXPECT_EQ(program["sha256"].get<std::string>().size(), 64u) << program.dump();
                EXPECT_EQ(program["kind"] == "unknown", program["details"].is_null()) << program.dump();
            }
        }
        EXPECT_FALSE(findings.empty());
        EXPECT_EQ(problems, findings);

        if (!folderCheck) {
            folderCheck = check;
            folderCatalogue = catalogue;
            continue;
        }
        // The image says what the folder says, program for program.
        EXPECT_EQ(catalogue["programs"], (*folderCatalogue)["programs"]);
        EXPECT_EQ(check["findings"], (*folderCheck)["findings"]);
        EXPECT_EQ(check["notes"], (*folderCheck)["notes"]);
    }
}

TEST_F(CommandLineEndToEndTest, TheRootInUse)
{
    const fs::path cwd = work_ / "cwd";
    const fs::path sample = fs::canonical(SAMPLE_DISC_DIR);
    const fs::path noDisc = work_ / "not a disc";
    fs::create_directories(noDisc);
    const fs::path image = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, image);
    fs::create_directories(work_ / "shelf" / "a-no-disc");
    fs::copy_file(image, work_ / "shelf" / "b.iso");
    // The program carried on a disc, two folders down from its root.
    const fs::path carried = SampleDiscAt(work_ / "carried");
    fs::create_directories(carried / "linux" / "bin");
    fs::copy_file(AUTORUN_EXE, carried / "linux" / "bin" / "Autorun");

    std::vector<Case> cases = {
        {.what = "a root as an argument",
         .arguments = {SAMPLE_DISC_DIR},
         .workDir = cwd,
         .root = sample,
         .loads = true},
        {.what = "a disc image as the root",
         .arguments = {image.string()},
         .workDir = cwd,
         .root = image,
         .loads = true},
        {.what = "a root that holds no disc, as given", .arguments = {noDisc.string()}, .workDir = cwd, .root = noDisc},
        // A shelf opens its first disc that opens: its folder holding no disc
        // is not one, the image is.
        {.what = "a shelf's first disc",
         .arguments = {"--shelf", (work_ / "shelf").string()},
         .workDir = cwd,
         .root = work_ / "shelf" / "b.iso",
         .loads = true},
        {.what = "a relative root", .arguments = {"../not a disc"}, .workDir = cwd, .root = noDisc},
        {.what = "a root as a file:// URL", .arguments = {FileUrl(noDisc)}, .workDir = cwd, .root = noDisc},
        {.what = "no root, started on the disc", .arguments = {}, .workDir = sample, .root = sample, .loads = true},
        {.what = "no root, the program carried on the disc",
         .arguments = {},
         .workDir = cwd,
         .program = carried / "linux" / "bin" / "Autorun",
         .root = carried,
         .loads = true},
        {.what = "a disc in the current folder comes before the program's",
         .arguments = {},
         .workDir = sample,
         .program = carried / "linux" / "bin" / "Autorun",
         .root = sample,
         .loads = true},
    };
    // The cases below it only hold on a machine that offers no disc of its own.
    if (!MachineHasADisc()) {
        // A folder name the test can type: lower case, digits, '/' and '-'.
        const fs::path typed = fs::path("/tmp/e2e-picked-" + std::to_string(getpid()));
        fs::remove_all(typed);
        SampleDiscAt(typed);
        cases.push_back({.what = "no disc anywhere, the question cancelled",
                         .arguments = {},
                         .workDir = cwd,
                         .exitCode = 2,
                         .chooser = Chooser::CancelQuestion,
                         .noneChosen = true});
        cases.push_back({.what = "no disc anywhere, the chooser cancelled, then the question",
                         .arguments = {},
                         .workDir = cwd,
                         .exitCode = 2,
                         .chooser = Chooser::Cancel,
                         .noneChosen = true});
        cases.push_back({.what = "no disc anywhere, a folder chosen",
                         .arguments = {},
                         .workDir = cwd,
                         .root = typed,
                         .loads = true,
                         .chooser = Chooser::TypeFolder,
                         .typed = typed});
        // The program starts again on the image, and its index loads from it.
        const fs::path pickedImage = typed.string() + ".iso";
        disc_images::MakeIso(SAMPLE_DISC_DIR, pickedImage);
        cases.push_back({.what = "no disc anywhere, an image chosen",
                         .arguments = {},
                         .workDir = cwd,
                         .root = pickedImage,
                         .loads = true,
                         .chooser = Chooser::TypeImage,
                         .typed = pickedImage});
    } else {
        std::printf("this machine has a disc of its own: the folder chooser is not tried\n");
    }
    for (const Case& c : cases)
        ASSERT_NO_FATAL_FAILURE(Run(c));
    std::error_code ignored;
    fs::remove_all("/tmp/e2e-picked-" + std::to_string(getpid()), ignored);
    fs::remove("/tmp/e2e-picked-" + std::to_string(getpid()) + ".iso", ignored);
}

// The manifest of the sample disc, as a folder and as an ISO image, says of
// every file what GNU sha256sum and md5sum say of it (the image's files
// unpacked by xorriso), its DAT read back by Python's XML parser; an
// image's own figures come after its files.
TEST_F(CommandLineEndToEndTest, TheManifestOfTheSampleDiscAndItsImageIsWhatTheToolsSay)
{
    const fs::path cwd = work_ / "cwd";
    const fs::path image = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, image);
    const fs::path unpacked = work_ / "unpacked";
    const Output extracted =
        RunToEnd(XORRISO_EXE, {"-osirrox", "on", "-indev", image.string(), "-extract", "/", unpacked.string()}, work_);
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
    const auto tool = [&](const char* program, const fs::path& dir, const std::vector<std::string>& files) {
        std::vector<std::string> arguments{"--"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        const Output said = RunToEnd(program, arguments, dir);
        EXPECT_EQ(said.exitCode, 0) << program << ": " << said.errors;
        return said.text;
    };
    const std::string imageSha256 = tool(SHA256SUM_EXE, work_, {"sample.iso"});
    const std::string imageMd5 = tool(MD5SUM_EXE, work_, {"sample.iso"});
    ASSERT_EQ(imageSha256.size(), 64 + 2 + 10 + 1u) << imageSha256;

    for (const auto& [root, files] :
         {std::pair{fs::path(SAMPLE_DISC_DIR), fs::path(SAMPLE_DISC_DIR)}, std::pair{image, unpacked}}) {
        SCOPED_TRACE(root.string());
        const std::vector<std::string> names = FilesBelow(files);
        ASSERT_GT(names.size(), 50u);

        const Output sums = RunToEnd(AUTORUN_EXE, {"--manifest", "--format", "sha256sum", root.string()}, cwd);
        EXPECT_EQ(sums.exitCode, 0);
        EXPECT_EQ(sums.errors, "");
        std::vector<std::string> lines = Lines(sums.text);
        if (root == image) {
            // A comment sha256sum -c passes over.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front() + "\n", "# image: " + imageSha256);
            lines.erase(lines.begin());
        }
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, SortedLines(tool(SHA256SUM_EXE, files, names)));

        const Output dat = RunToEnd(AUTORUN_EXE, {"--manifest", root.string()}, cwd);
        EXPECT_EQ(dat.exitCode, 0);
        EXPECT_EQ(dat.errors, "");
        const fs::path datFile = work_ / "manifest.dat";
        std::ofstream(datFile, std::ios::binary) << dat.text;
        const Output read = RunToEnd(SYSTEM_PYTHON3, {"-c", kDatAsMd5sum, datFile.string(), files.string()}, cwd);
        ASSERT_EQ(read.exitCode, 0) << read.errors;
        std::vector<std::string> md5s = Lines(read.text);
        if (root == image) {
            ASSERT_FALSE(md5s.empty());
            EXPECT_EQ(md5s.back() + "\n", "# sample.iso (image): " + imageMd5);
            md5s.pop_back();
        }
        std::sort(md5s.begin(), md5s.end());
        EXPECT_EQ(md5s, SortedLines(tool(MD5SUM_EXE, files, names)));
    }
}

// --check --against compares a copy of the sample disc with the disc's
// manifest, as a DAT and as sha256sum lines: a faithful copy, or the disc's
// image, has no difference (the disc's own problems are not the copy's),
// and a file removed, one added and one changed are each named, with the
// figures that differ, and exit with 1.
TEST_F(CommandLineEndToEndTest, TheCheckAgainstAManifestNamesEveryFileMissingExtraOrDifferent)
{
    const fs::path cwd = work_ / "cwd";
    const fs::path copy = work_ / "copy";
    fs::copy(SAMPLE_DISC_DIR, copy, fs::copy_options::recursive);
    const fs::path image = work_ / "sample.iso";
    disc_images::MakeIso(SAMPLE_DISC_DIR, image);
    for (const char* format : {"dat", "sha256sum"}) {
        const Output made = RunToEnd(AUTORUN_EXE, {"--manifest", "--format", format, SAMPLE_DISC_DIR}, cwd);
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        std::ofstream(cwd / (std::string("sample.") + format), std::ios::binary) << made.text;
    }
    for (const char* manifest : {"sample.dat", "sample.sha256sum"}) {
        for (const fs::path& root : {copy, image}) {
            SCOPED_TRACE(std::string(manifest) + " " + root.string());
            const Output checked = RunToEnd(AUTORUN_EXE, {"--check", root.string(), "--against", manifest}, cwd);
            EXPECT_EQ(checked.exitCode, 0) << checked.errors;
            EXPECT_EQ(checked.text, "No differences\n");
            EXPECT_EQ(checked.errors, "");
        }
    }

    ASSERT_TRUE(fs::remove(copy / "Coll" / "Series3" / "gomoku.app"));
    std::ofstream(copy / "Coll" / "bonus.sis") << "a file the disc did not have";
    // One byte changed, the size kept.
    std::string list = ReadAll(copy / "EpocList" / "Maps.txt");
    ASSERT_FALSE(list.empty());
    list[0] = static_cast<char>(list[0] ^ 0x20);
    std::ofstream(copy / "EpocList" / "Maps.txt", std::ios::binary | std::ios::trunc) << list;

    const struct {
        const char* manifest;
        const char* different;
    } cases[] = {{"sample.dat", "crc32, md5, sha1, sha256"}, {"sample.sha256sum", "sha256"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        const Output checked =
            RunToEnd(AUTORUN_EXE, {"--check", "--against=" + std::string(c.manifest), copy.string()}, cwd);
        EXPECT_EQ(checked.exitCode, 1) << checked.errors;
        // The manifest's files in its order, then the copy's own.
        EXPECT_EQ(checked.text,
                  "Missing: Coll/Series3/gomoku.app\n"
                  "Different (" +
                      std::string(c.different) +
                      "): EpocList/Maps.txt\n"
                      "Extra: Coll/bonus.sis\n"
                      "3 differences\n");
        EXPECT_EQ(checked.errors, "");
    }
}

}  // namespace
