// A plan laid out in a folder: each file's bytes the installer's own, the
// folder checked whole before anything is written, nothing written outside it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "installing/FolderUnpack.h"
#include "UnpackFixtures.h"

using namespace installing;
using namespace unpack_fixtures;
namespace fs = std::filesystem;

namespace {

InstallPlan FoxesPlan(const PlanChoices& choices = PlanChoices{{kRussian}, false, 0})
{
    Planned planned = PlanOf(Foxes(), choices);
    if (!planned.plan)
        throw std::runtime_error(planned.refusal);
    return std::move(*planned.plan);
}

const std::vector<std::string> kFoxesTree = {
    "C/",
    "C/Documents/",
    "C/Documents/Fox.txt",
    "C/System/",
    "C/System/Apps/",
    "C/System/Apps/Foxes/",
    "C/System/Apps/Foxes/Foxes.app",
    "C/System/Apps/Foxes/Foxes.rsc",
    "C/System/Install/",
    "C/System/Install/Lib RU.sis",
    "C/System/Install/Фокс.sis",
    "C/System/Libs/",
    "C/System/Libs/FoxLib.dll",
    "C/System/Programs/",
    "C/System/Programs/FoxSetup.exe",
};

TEST(FolderUnpackTest, EachFileAtItsPlaceWithTheInstallersBytes)
{
    TempFolder temp;
    const fs::path dir = temp.Path() / "out" / "drive";  // made, with its parent
    const InstallPlan plan = FoxesPlan();
    const UnpackResult result = UnpackIntoFolder(plan, dir, {});
    ASSERT_TRUE(result.Ok()) << result.error;
    // The text shown and the file the program makes are not written.
    EXPECT_EQ(Tree(dir), kFoxesTree);
    EXPECT_EQ(HostFile(dir / "C/System/Apps/Foxes/Foxes.app"), kApp);
    EXPECT_EQ(HostFile(dir / "C/System/Apps/Foxes/Foxes.rsc"), kRscRussian);
    EXPECT_EQ(HostFile(dir / "C/System/Programs/FoxSetup.exe"), kSetup);
    EXPECT_EQ(HostFile(dir / "C/Documents/Fox.txt"), kDocument);
    EXPECT_EQ(HostFile(dir / "C/System/Libs/FoxLib.dll"), kLibrary);
    EXPECT_EQ(HostFile(dir / "C/System/Install/Фокс.sis"), plan.files.back().made);
    ASSERT_EQ(result.files.size(), plan.files.size());
    for (const UnpackedFile& file : result.files) {
        SCOPED_TRACE(file.file->destination.Text());
        if (file.file->action == FileAction::MadeByProgram) {
            EXPECT_EQ(file.outcome, Unpacked::NotWritten);
            EXPECT_FALSE(fs::exists(file.host));
        } else {
            EXPECT_EQ(file.outcome, Unpacked::Written);
            EXPECT_EQ(HostFile(file.host), BytesOf(plan, *file.file));
        }
    }
    EXPECT_EQ(result.files[3].host, dir / "C/System/Apps/Foxes/Foxes.ini");
}

TEST(FolderUnpackTest, InstallRecordsCanBeLeftOut)
{
    TempFolder temp;
    UnpackOptions options;
    options.installRecords = false;
    const UnpackResult result = UnpackIntoFolder(FoxesPlan(), temp.Path(), options);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_FALSE(fs::exists(temp.Path() / "C/System/Install"));
    EXPECT_EQ(result.files.back().outcome, Unpacked::NotWritten);
}

TEST(FolderUnpackTest, TheSameBytesAgainAreLeftAsTheyAre)
{
    TempFolder temp;
    const InstallPlan plan = FoxesPlan();
    ASSERT_TRUE(UnpackIntoFolder(plan, temp.Path(), {}).Ok());
    const UnpackResult again = UnpackIntoFolder(plan, temp.Path(), {});
    ASSERT_TRUE(again.Ok()) << again.error;
    for (const UnpackedFile& file : again.files)
        EXPECT_EQ(file.outcome,
                  file.file->action == FileAction::MadeByProgram ? Unpacked::NotWritten : Unpacked::AlreadyThere);
    EXPECT_EQ(Tree(temp.Path()), kFoxesTree);
}

TEST(FolderUnpackTest, OtherBytesAreRefusedBeforeAnythingIsWrittenUnlessReplacing)
{
    TempFolder temp;
    const InstallPlan plan = FoxesPlan();
    ASSERT_TRUE(UnpackIntoFolder(plan, temp.Path(), {}).Ok());
    const fs::path app = temp.Path() / "C/System/Apps/Foxes/Foxes.app";
    const fs::path library = temp.Path() / "C/System/Libs/FoxLib.dll";
    WriteHostFile(app, TextBytes("the user's own"));
    fs::remove(library);

    const UnpackResult refused = UnpackIntoFolder(plan, temp.Path(), {});
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.error,
              app.string() + " is there already with other bytes (for C:\\System\\Apps\\Foxes\\Foxes.app)");
    EXPECT_TRUE(refused.files.empty());
    // Checked whole first: the library, written before the program, was not.
    EXPECT_FALSE(fs::exists(library));
    EXPECT_EQ(HostFile(app), TextBytes("the user's own"));

    UnpackOptions replace;
    replace.replaceDifferent = true;
    const UnpackResult replaced = UnpackIntoFolder(plan, temp.Path(), replace);
    ASSERT_TRUE(replaced.Ok()) << replaced.error;
    EXPECT_EQ(HostFile(app), kApp);
    EXPECT_EQ(HostFile(library), kLibrary);
    EXPECT_EQ(replaced.files[0].outcome, Unpacked::Written);
    EXPECT_EQ(replaced.files[6].outcome, Unpacked::Replaced);
    EXPECT_EQ(replaced.files[5].outcome, Unpacked::AlreadyThere);
    EXPECT_EQ(Tree(temp.Path()), kFoxesTree);
}

struct InTheWay {
    const char* name;
    void (*make)(const fs::path& dir, const fs::path& outside);
    const char* error;  // after the folder's path
};

void PrintTo(const InTheWay& c, std::ostream* out)
{
    *out << c.name;
}

const InTheWay kInTheWay[] = {
    {"a link to a folder outside, as a drive",
     [](const fs::path& dir, const fs::path& outside) { fs::create_directory_symlink(outside, dir / "C"); },
     "/C is a symbolic link, which unpacking does not follow (for C:\\System\\Libs\\FoxLib.dll)"},
    {"a link to a folder outside, further down",
     [](const fs::path& dir, const fs::path& outside) {
         fs::create_directories(dir / "C/System");
         fs::create_directory_symlink(outside, dir / "C/System/Apps");
     },
     "/C/System/Apps is a symbolic link, which unpacking does not follow (for C:\\System\\Apps\\Foxes\\Foxes.rsc)"},
    {"a link to a file outside, where a file goes",
     [](const fs::path& dir, const fs::path& outside) {
         fs::create_directories(dir / "C/Documents");
         fs::create_symlink(outside / "victim", dir / "C/Documents/Fox.txt");
     },
     "/C/Documents/Fox.txt is a symbolic link, which unpacking does not follow (for C:\\Documents\\Fox.txt)"},
    {"a link to nothing",
     [](const fs::path& dir, const fs::path&) {
         fs::create_directories(dir / "C/System/Libs");
         fs::create_symlink("/nonexistent/file", dir / "C/System/Libs/FoxLib.dll");
     },
     "/C/System/Libs/FoxLib.dll is a symbolic link, which unpacking does not follow (for "
     "C:\\System\\Libs\\FoxLib.dll)"},
    {"a file where a folder goes",
     [](const fs::path& dir, const fs::path&) { WriteHostFile(dir / "C/System", TextBytes("x")); },
     "/C/System is in the way: not a folder (for C:\\System\\Libs\\FoxLib.dll)"},
    {"a folder where a file goes",
     [](const fs::path& dir, const fs::path&) { fs::create_directories(dir / "C/Documents/Fox.txt"); },
     "/C/Documents/Fox.txt is a folder (for C:\\Documents\\Fox.txt)"},
    {"a named pipe where a file goes",
     [](const fs::path& dir, const fs::path&) {
         fs::create_directories(dir / "C/Documents");
         ASSERT_EQ(::mkfifo((dir / "C/Documents/Fox.txt").c_str(), 0644), 0);
     },
     "/C/Documents/Fox.txt is not a regular file (for C:\\Documents\\Fox.txt)"},
};

TEST(FolderUnpackTest, NothingInTheWayIsFollowedOrReplaced)
{
    for (const InTheWay& c : kInTheWay) {
        SCOPED_TRACE(testing::PrintToString(c));
        TempFolder temp;
        const fs::path dir = temp.Path() / "dir";
        const fs::path outside = temp.Path() / "outside";
        fs::create_directories(dir);
        fs::create_directories(outside);
        WriteHostFile(outside / "victim", TextBytes("not to be touched"));
        c.make(dir, outside);
        const std::vector<std::string> before = Tree(temp.Path());
        UnpackOptions replace;
        replace.replaceDifferent = true;
        const UnpackResult result = UnpackIntoFolder(FoxesPlan(), dir, replace);
        EXPECT_EQ(result.error, dir.string() + c.error);
        EXPECT_EQ(Tree(temp.Path()), before);
        EXPECT_EQ(HostFile(outside / "victim"), TextBytes("not to be touched"));
    }
}

TEST(FolderUnpackTest, TheFolderItselfMustBeOne)
{
    TempFolder temp;
    WriteHostFile(temp.Path() / "file", TextBytes("x"));
    const UnpackResult result = UnpackIntoFolder(FoxesPlan(), temp.Path() / "file", {});
    EXPECT_EQ(result.error, (temp.Path() / "file").string() + " is not a folder");
    // The folder unpacked into may itself be a link: the user named it.
    fs::create_directory(temp.Path() / "real");
    fs::create_directory_symlink(temp.Path() / "real", temp.Path() / "named");
    ASSERT_TRUE(UnpackIntoFolder(FoxesPlan(), temp.Path() / "named", {}).Ok());
    EXPECT_EQ(Tree(temp.Path() / "real"), kFoxesTree);
}

TEST(FolderUnpackTest, FoldersThereInAnotherLetterCaseAreTaken)
{
    TempFolder temp;
    fs::create_directories(temp.Path() / "C/system/APPS");
    const UnpackResult result = UnpackIntoFolder(FoxesPlan(), temp.Path(), {});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(HostFile(temp.Path() / "C/system/APPS/Foxes/Foxes.app"), kApp);
    EXPECT_EQ(HostFile(temp.Path() / "C/system/Libs/FoxLib.dll"), kLibrary);
    EXPECT_FALSE(fs::exists(temp.Path() / "C/System"));
    EXPECT_EQ(result.files[6].host, temp.Path() / "C/system/APPS/Foxes/Foxes.app");
}

// A disc that fills up on the way: what was written goes again, the folder
// made for the unpacking too.
TEST(FolderUnpackTest, AFailureOnTheWayLeavesNothing)
{
    TempFolder temp;
    const fs::path dir = temp.Path() / "made" / "dir";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 500;  // Foxes.app is 700 bytes; the library before it 333
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const UnpackResult result = UnpackIntoFolder(FoxesPlan(), dir, {});
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("Foxes.app: File too large"), std::string::npos) << result.error;
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(Tree(temp.Path()), std::vector<std::string>{});
}

TEST(FolderUnpackTest, AnOldProgramsFolderAsTheDiscHoldsIt)
{
    InstallPlan plan;
    plan.kind = PlanKind::Folders;
    plan.sources.push_back({"\\Coll\\Old\\0042\\a.opo", Shared(TextBytes("module"))});
    plan.sources.push_back({"\\Coll\\Old\\0042\\Data\\b.dat", Shared(TextBytes("data"))});
    PlannedFile a;
    a.destination = DevicePath{0, {"0042", "a.opo"}};
    a.bytes = {0, 0, 6};
    PlannedFile b;
    b.destination = DevicePath{0, {"0042", "Data", "b.dat"}};
    b.bytes = {1, 0, 4};
    plan.files = {a, b};
    TempFolder temp;
    ASSERT_TRUE(UnpackIntoFolder(plan, temp.Path(), {}).Ok());
    EXPECT_EQ(Tree(temp.Path()), (std::vector<std::string>{"0042/", "0042/Data/", "0042/Data/b.dat", "0042/a.opo"}));
    EXPECT_EQ(HostFile(temp.Path() / "0042/Data/b.dat"), TextBytes("data"));
}

}  // namespace
