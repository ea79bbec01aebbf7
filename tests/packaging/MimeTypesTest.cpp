// The handhelds' types as the desktop tells them once our shared-mime-info
// package is installed: a database of the desktop's own types and ours,
// built in a folder of the test's own, asked through xdg-mime as a desktop
// without a name asks (File::MimeInfo's mimetype) and as GNOME's asks (gio),
// for real files, files the tests' writer makes, and files named wrongly.
// Nothing of the machine's user folders is read.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

namespace {

namespace fs = std::filesystem;
using installer_files::Bytes;

enum class Desktop { Unnamed, Gnome };

std::string Text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes FileBytes(const fs::path& path)
{
    const std::string text = Text(path);
    return Bytes(text.begin(), text.end());
}

std::set<std::string> Split(const std::string& text, char separator)
{
    std::set<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.insert(part);
    return parts;
}

// The value of `key=` in a desktop or thumbnailer entry.
std::string EntryValue(const fs::path& entry, const std::string& key)
{
    std::stringstream in(Text(entry));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

class MimeTypesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp_ = new TempDisc;
        const fs::path packages = Share() / "mime" / "packages";
        fs::create_directories(packages);
        fs::create_directories(Home());
        fs::copy_file(DESKTOP_MIME_PACKAGE, packages / "freedesktop.org.xml");
        fs::copy_file(MIME_PACKAGE, packages / fs::path(MIME_PACKAGE).filename());
        compiled_ = RunTool({UPDATE_MIME_DATABASE, (Share() / "mime").string()}, Desktop::Unnamed, compilerSays_);
    }
    static void TearDownTestSuite()
    {
        delete temp_;
        temp_ = nullptr;
    }

    static fs::path Share() { return temp_->Base() / "share"; }
    static fs::path Home() { return temp_->Base() / "home"; }
    static fs::path Files() { return temp_->Base() / "files"; }

    // A tool run with an environment of the test's own: its data folders
    // only, no display, no session bus, the desktop named or not.
    static int RunTool(std::vector<std::string> arguments, Desktop desktop, std::string& output)
    {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                        "HOME=" + Home().string(),
                                        "XDG_DATA_HOME=" + (Home() / ".local" / "share").string(),
                                        "XDG_DATA_DIRS=" + Share().string(),
                                        "XDG_CONFIG_HOME=" + (Home() / ".config").string(),
                                        "XDG_CONFIG_DIRS=" + (temp_->Base() / "etc").string(),
                                        "GIO_USE_VFS=local",
                                        "LC_ALL=C.UTF-8"};
        if (desktop == Desktop::Gnome)
            env.push_back("XDG_CURRENT_DESKTOP=GNOME");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const fs::path out = temp_->Base() / "output";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        output = Text(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string FileType(const fs::path& file, Desktop desktop)
    {
        std::string output;
        const int status = RunTool({XDG_MIME, "query", "filetype", file.string()}, desktop, output);
        EXPECT_EQ(status, 0) << output;
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }

    static fs::path Put(const std::string& name, const Bytes& bytes)
    {
        fs::create_directories(Files());
        const fs::path path = Files() / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static TempDisc* temp_;
    static int compiled_;
    static std::string compilerSays_;
};

TempDisc* MimeTypesTest::temp_ = nullptr;
int MimeTypesTest::compiled_ = -1;
std::string MimeTypesTest::compilerSays_;

Bytes Installer(const std::string& name)
{
    return FileBytes(fs::path(INSTALLER_TESTDATA_DIR) / name);
}

Bytes SampleDisc(const std::string& path)
{
    return FileBytes(fs::path(SAMPLE_DISC_DIR) / path);
}

Bytes Aif()
{
    installer_files::AifPlan plan;
    plan.uid = 0x10005A03;
    plan.captions = {{1, "Chess"}};
    plan.icons = {{installer_files::BitmapPlan{2, 2, 8, true, installer_files::kPlain, {1, 2, 3, 4}},
                   installer_files::BitmapPlan{2, 2, 1, false, installer_files::kPlain, {0, 0, 0, 1}}}};
    return installer_files::AifFile(plan);
}

Bytes WithSecondUid(Bytes file, uint32_t uid)
{
    installer_files::Set32(file, 4, uid);
    return file;
}

Bytes Pic()
{
    return installer_files::PicFile({{2, 2, {1, 0, 0, 1}}});
}

Bytes OplApplication()
{
    return installer_files::OplApplication("M:\\OPL\\CHESS.OPL", "Chess.app", Pic());
}

Bytes OplModule()
{
    return installer_files::OplApplication("M:\\OPL\\TOOLS.OPL", "", {});
}

Bytes Native()
{
    return installer_files::NativeImage(Bytes(200, 0x90));
}

Bytes Random(size_t size)
{
    std::mt19937 random(7);
    Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

struct TypeCase {
    const char* what;
    std::string name;
    Bytes bytes;
    std::string type;
    // False where the name has a glob of another type: GNOME's desktop then
    // goes by the name, a desktop without a name by the content.
    bool onGnomeToo = true;
};

const char* const kSis = "application/vnd.symbian.install";
const char* const kMbm = "application/x-epoc-mbm";
const char* const kAif = "application/x-epoc-aif";
const char* const kPic = "application/x-sibo-pic";
const char* const kOpa = "application/x-sibo-opl-application";
const char* const kOpo = "application/x-sibo-opl-module";
const char* const kImage = "application/x-sibo-executable";

std::vector<TypeCase> Cases()
{
    return {
        // Named as they should be.
        {"a real installer", "hello.sis", Installer("hello.sis"), kSis},
        {"the sample disc's installer", "cardtower.sis", SampleDisc("Coll/cardtower.sis"), kSis},
        {"a real multi-bitmap of colour icons", "DemoIcon.mbm", Installer("DemoIcon.mbm"), kMbm},
        {"a real multi-bitmap, upper case", "SKELOPL.MBM", Installer("SKELOPL.MBM"), kMbm},
        {"a real multi-bitmap of one bitmap", "mines.mbm", Installer("mines.mbm"), kMbm},
        {"an exported multi-bitmap", "exported.mbm", WithSecondUid(Installer("mines.mbm"), 0x1000008A), kMbm},
        {"an information file", "chess.aif", Aif(), kAif},
        {"a Unicode information file", "chess16.aif", WithSecondUid(Aif(), 0x10003A38), kAif},
        {"a SIBO picture", "icon.pic", Pic(), kPic},
        {"an OPL application", "chess.opa", OplApplication(), kOpa},
        {"an OPL module", "tools.opo", OplModule(), kOpo},
        {"a SIBO native image", "game.img", Native(), kImage},
        // .app, told by content alone.
        {"the sample disc's OPL application", "chess3.app", SampleDisc("Coll/Series3/chess3.app"), kOpa},
        {"the sample disc's native program", "gomoku.app", SampleDisc("Coll/Series3/gomoku.app"), kImage},
        {"an OPL module named .app", "tools.app", OplModule(), kOpo},
        {"an installer named .app", "hello.app", Installer("hello.sis"), kSis},
        // Names of no type: the content.
        {"an installer named .bin", "hello.bin", Installer("hello.sis"), kSis},
        {"an information file without an extension", "CHESS", Aif(), kAif},
        {"a multi-bitmap named .bin", "icons.bin", Installer("DemoIcon.mbm"), kMbm},
        {"a SIBO picture without an extension", "PICTURE", Pic(), kPic},
        {"an OPL application named .bin", "chess.bin", OplApplication(), kOpa},
        // Named as another type of ours: the content, where the desktop
        // looks at it first.
        {"an OPL application named .mbm", "chess.mbm", OplApplication(), kOpa, false},
        {"a multi-bitmap named .pic", "icons.pic", Installer("DemoIcon.mbm"), kMbm, false},
        {"an information file named .mbm", "chess.mbm", Aif(), kAif, false},
        {"a SIBO picture named .aif", "icon.aif", Pic(), kPic, false},
        {"a native image named .opo", "game.opo", Native(), kImage, false},
        // The desktop's own files of the same names stay its own.
        {"a sound named .aif", "sound.aif",
         [] {
             Bytes aiff = {'F', 'O', 'R', 'M', 0, 0, 0, 30, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'};
             aiff.resize(38, 0);
             return aiff;
         }(),
         "audio/x-aiff"},
        {"a disk image named .img", "disk.img", Random(8192), "application/x-raw-disk-image"},
        // A text named .pic has only its name to go by.
        {"a text named .pic", "TEST.PIC", Installer("TEST.PIC"), kPic},
    };
}

// update-mime-database skips what it cannot read with a word and exits 0
// all the same: a clean package compiles without one.
TEST_F(MimeTypesTest, ThePackageCompilesWithoutAWord)
{
    EXPECT_EQ(compiled_, 0);
    EXPECT_EQ(compilerSays_, "");
}

TEST_F(MimeTypesTest, EachFileIsToldByItsContentFirstThenItsName)
{
    for (const TypeCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.what) + " (" + c.name + ")");
        const fs::path file = Put(c.name, c.bytes);
        EXPECT_EQ(FileType(file, Desktop::Unnamed), c.type);
        if (c.onGnomeToo) {
            EXPECT_EQ(FileType(file, Desktop::Gnome), c.type);
        }
        fs::remove(file);
    }
}

// Each of our types has an English and a Russian comment; the installer's
// type is the desktop's, not redefined.
TEST_F(MimeTypesTest, OurTypesAreCommentedInEnglishAndRussianAndTheInstallerIsTheDesktops)
{
    const std::string package = Text(MIME_PACKAGE);
    const std::set<std::string> ours = {kMbm, kAif, kPic, kOpa, kOpo, kImage};
    std::set<std::string> defined;
    for (size_t at = package.find("<mime-type type=\""); at != std::string::npos;
         at = package.find("<mime-type type=\"", at + 1)) {
        const size_t start = at + 17;
        const std::string type = package.substr(start, package.find('"', start) - start);
        defined.insert(type);
        const std::string body = package.substr(at, package.find("</mime-type>", at) - at);
        EXPECT_NE(body.find("<comment>"), std::string::npos) << type;
        EXPECT_NE(body.find("<comment xml:lang=\"ru\">"), std::string::npos) << type;
    }
    EXPECT_EQ(defined, ours);
    // The database built knows all of them and the desktop's installer type.
    const std::set<std::string> known = Split(Text(Share() / "mime" / "types"), '\n');
    for (const std::string& type : ours)
        EXPECT_EQ(known.count(type), 1u) << type;
    EXPECT_EQ(known.count(kSis), 1u);
    EXPECT_NE(Text(Share() / "mime" / "application" / "x-epoc-mbm.xml").find("Набор рисунков EPOC"), std::string::npos);
}

// The thumbnailer serves installers and our types with pictures; the
// desktop entry claims none of them (it is offered for disc images alone).
TEST_F(MimeTypesTest, TheThumbnailerServesThemAndTheDesktopEntryClaimsNone)
{
    const std::set<std::string> known = Split(Text(Share() / "mime" / "types"), '\n');
    const std::set<std::string> thumbnailed = Split(EntryValue(THUMBNAILER_ENTRY, "MimeType"), ';');
    EXPECT_EQ(thumbnailed, (std::set<std::string>{kSis, kAif, kMbm, kOpa, kPic}));
    for (const std::string& type : thumbnailed)
        EXPECT_EQ(known.count(type), 1u) << type;
    const std::set<std::string> claimed = Split(EntryValue(DESKTOP_ENTRY, "MimeType"), ';');
    EXPECT_FALSE(claimed.empty());
    for (const char* type : {kSis, kMbm, kAif, kPic, kOpa, kOpo, kImage})
        EXPECT_EQ(claimed.count(type), 0u) << type;
}

}  // namespace
