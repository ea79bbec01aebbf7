// The thumbnailer command as a file manager runs it: every installer and
// SIBO program of the sample disc gives the card's icon pixel for pixel, a
// file:// URI reads as its path, and bad input of every kind (empty, cut,
// random, lying, too large, missing, slow, an output that cannot be written)
// ends with a status, one line on standard error and nothing written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browsing/Layout.h"
#include "browsing/ProgramCard.h"
#include "installers/ProgramDetails.h"
#include "pictures/PngImage.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCommand = "discshell-thumbnailer";

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every name under `folder`, recursively, relative to it.
std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string errors;
    std::string output;
};

// How a run of the command is set up beyond its arguments.
struct Options {
    std::string faults;        // rules for the fault shim, preloaded when given
    rlim_t fileSizeLimit = 0;  // RLIMIT_FSIZE in bytes, when not 0
    std::function<void(pid_t)> whileRunning;
};

class ThumbnailerCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"home", "tmp", "cwd", "out", "in"})
            TempDisc::MakeDirAt(Base() / folder);
    }

    fs::path Base() const { return temp_.Base(); }
    fs::path Out(const std::string& name = "thumbnail.png") const { return Base() / "out" / name; }
    fs::path In(const std::string& name) const { return Base() / "in" / name; }

    // The command with `arguments`, started from an empty folder with a
    // home and temporary folder of its own.
    Outcome Start(const std::vector<std::string>& arguments, const Options& options = {}) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + (Base() / "home").string());
        env.push_back("TMPDIR=" + (Base() / "tmp").string());
        if (!options.faults.empty()) {
            env.push_back(std::string("LD_PRELOAD=") + FAULTSHIM_LIBRARY);
            env.push_back("DISCSHELL_FAULTS=" + options.faults);
            // The shim comes before a sanitizer's runtime, which then need not be first.
            env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argvStrings = {THUMBNAILER_EXE};
        argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : argvStrings)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        const fs::path errors = Base() / "stderr";
        const fs::path output = Base() / "stdout";
        const fs::path cwd = Base() / "cwd";
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
                chdir(cwd.c_str()) != 0)
                _exit(127);
            if (options.fileSizeLimit != 0) {
                const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        Outcome run;
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << THUMBNAILER_EXE;
            return run;
        }
        if (options.whileRunning)
            options.whileRunning(pid);
        // A generous bound: the command limits itself to ten seconds.
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the thumbnailer did not end within a minute";
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.errors = Text(errors);
        run.output = Text(output);
        return run;
    }

    // Refused: the status, one line on standard error naming the command, and
    // nothing written anywhere it could write.
    void ExpectRefused(const Outcome& run, int status, const std::string& reason) const
    {
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.errors.rfind(kCommand + ": ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(reason), std::string::npos) << run.errors;
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(fs::is_empty(Base() / "home"));
        EXPECT_TRUE(fs::is_empty(Base() / "tmp"));
        EXPECT_TRUE(fs::is_empty(Base() / "cwd"));
    }

    TempDisc temp_;
};

pictures::Image DecodedPng(const fs::path& path)
{
    const std::vector<uint8_t> png = ReadAll(path);
    return pictures::DecodePngImage(base::ByteReader(png.data(), png.size()));
}

// The sample disc's installers and SIBO programs, Cyrillic names included.
std::vector<fs::path> SamplePrograms()
{
    std::vector<fs::path> programs;
    for (const fs::path& folder : {fs::path(SAMPLE_DISC_DIR) / "Coll", fs::path(SAMPLE_DISC_DIR) / "Coll" / "Series3"})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".sis" || extension == ".app")
                programs.push_back(entry.path());
        }
    std::sort(programs.begin(), programs.end());
    return programs;
}

TEST_F(ThumbnailerCommandTest, EverySampleProgramGivesTheCardsIconPixelForPixel)
{
    const std::vector<fs::path> programs = SamplePrograms();
    ASSERT_GE(programs.size(), 20u);
    int withIcon = 0;
    for (const fs::path& program : programs) {
        SCOPED_TRACE(program.string());
        const installers::ProgramDetails details = installers::ReadProgramDetails(ReadAll(program));
        const pictures::Image& icon = details.icon;
        if (icon.width == 0) {
            // The card shows none (a SIBO native program, a library's
            // installer without an information file): nor does the thumbnailer.
            const bool sibo = details.kind == installers::ProgramKind::SiboApp;
            EXPECT_TRUE(sibo || (details.kind == installers::ProgramKind::EpocInstaller && details.problems.empty()));
            fs::remove(Out());
            ExpectRefused(Start({"-s", "128", program.string(), Out().string()}), 1,
                          sibo ? "its icon is not read" : "the installer carries no icon");
            EXPECT_FALSE(fs::exists(Out()));
            continue;
        }
        ++withIcon;
        const int longer = std::max(icon.width, icon.height);
        // At the card's own box, the card's own scale; then as file managers ask.
        for (const int side : {browsing::layout::kCardIconSide, longer, 128, 256}) {
            SCOPED_TRACE("side " + std::to_string(side));
            fs::remove(Out());
            const Outcome run = Start({"-s", std::to_string(side), program.string(), Out().string()});
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            const pictures::Image thumbnail = DecodedPng(Out());
            const int scale = side / longer;
            if (side == browsing::layout::kCardIconSide) {
                EXPECT_EQ(scale,
                          browsing::CardIconScale(icon.width, icon.height, browsing::layout::kCardIconSide, 1.0));
            }
            ASSERT_EQ(thumbnail.width, icon.width * scale);
            ASSERT_EQ(thumbnail.height, icon.height * scale);
            for (int y = 0; y < thumbnail.height; ++y)
                for (int x = 0; x < thumbnail.width; ++x)
                    ASSERT_EQ(thumbnail.At(x, y), icon.At(x / scale, y / scale)) << x << "," << y;
            EXPECT_EQ(Listing(Base() / "out"), std::set<std::string>{"thumbnail.png"});
        }
    }
    EXPECT_GE(withIcon, 26);
}

std::string Percent(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
            uri += static_cast<char>(c);
        else
            uri += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return uri;
}

TEST_F(ThumbnailerCommandTest, AFileUriReadsAsItsPath)
{
    const fs::path metro = fs::path(SAMPLE_DISC_DIR) / "Coll" / "метро.sis";
    ASSERT_EQ(Start({"-s", "256", metro.string(), Out("path.png").string()}).status, 0);
    for (const std::string& uri : {"file://" + Percent(metro.string()), "file://localhost" + Percent(metro.string()),
                                   "FILE://" + Percent(metro.string())}) {
        SCOPED_TRACE(uri);
        fs::remove(Out());
        const Outcome run = Start({"-s", "256", uri, Out().string()});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(ReadAll(Out()), ReadAll(Out("path.png")));
    }
}

// A file manager that made the output file first (empty) has it written; if
// the input cannot be read, the file is left as it was given.
TEST_F(ThumbnailerCommandTest, AnOutputMadeBeforeIsWrittenOrLeftEmpty)
{
    const fs::path sis = fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis";
    Write(Out(), {});
    EXPECT_EQ(Start({"-s", "128", sis.string(), Out().string()}).status, 0);
    EXPECT_EQ(DecodedPng(Out()).width, 96);

    Write(In("broken.sis"), {0x37, 0, 0, 0x10});
    Write(Out(), {});
    ExpectRefused(Start({"-s", "128", In("broken.sis").string(), Out().string()}), 1, "broken.sis");
    EXPECT_TRUE(fs::exists(Out()));
    EXPECT_EQ(fs::file_size(Out()), 0u);
}

installer_files::Bytes Cut(installer_files::Bytes bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

TEST_F(ThumbnailerCommandTest, BadInputEndsWithAReasonAndWritesNothing)
{
    const fs::path sample = fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis";
    const std::vector<uint8_t> sis = ReadAll(sample);
    Write(In("empty.sis"), {});
    Write(In("cut.sis"), Cut(sis, 100));
    std::mt19937 random(33);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    Write(In("random.mbm"), noise);
    installer_files::Bytes huge =
        installer_files::MultiBitmapFile({installer_files::BitmapPlan{1, 1, 8, false, installer_files::kPlain, {0}}});
    installer_files::Set32(huge, 20 + 8, 16384);
    installer_files::Set32(huge, 20 + 12, 16384);
    Write(In("huge.mbm"), huge);
    // One byte over the limit, as a sparse file; every read of it fails, so
    // that a file read before it was refused would say something else.
    {
        std::ofstream big(In("big.sis"), std::ios::binary);
        big.write(reinterpret_cast<const char*>(sis.data()), static_cast<std::streamsize>(sis.size()));
    }
    fs::resize_file(In("big.sis"), installers::kMaxProgramFileBytes + 1);
    ASSERT_EQ(mkfifo(In("pipe.sis").c_str(), 0600), 0);
    TempDisc::MakeDirAt(In("folder.sis"));
    Write(In("not-a-folder"), {});

    const std::string out = Out().string();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {"an empty file", {In("empty.sis").string(), out}, "the file is empty"},
        {"an installer cut short", {In("cut.sis").string(), out}, "runs past the end of the file"},
        {"random bytes", {In("random.mbm").string(), out}, "none of the handhelds' files read here (4096 bytes)"},
        {"a bitmap claiming 16384 x 16384 pixels",
         {In("huge.mbm").string(), out},
         "bitmaps hold more pixels than any real file"},
        {"over the size limit", {In("big.sis").string(), out}, "larger than 64 MiB; not read"},
        {"a path that does not exist", {In("missing.sis").string(), out}, "No such file or directory"},
        {"a named pipe", {In("pipe.sis").string(), out}, "not a regular file"},
        {"a folder", {In("folder.sis").string(), out}, "not a regular file"},
        {"another scheme", {"http://example.com/x.sis", out}, "only local files are read"},
        {"a file URI of another machine", {"file://server" + sample.string(), out}, "only local files are read"},
        {"a file URI with a fragment", {"file://" + sample.string() + "#1", out}, "query or fragment"},
        {"a file URI with a NUL", {"file:///tmp/a%00b.sis", out}, "not well formed"},
        {"an output in a missing folder", {sample.string(), Out("missing/x.png").string()}, "cannot be written"},
        {"an output under a file", {sample.string(), (In("not-a-folder") / "x.png").string()}, "cannot be written"},
        {"an output that is a folder",
         {sample.string(), (Base() / "out").string()},
         "cannot be written (Is a directory)"},
        {"an output that is a device", {sample.string(), "/dev/full"}, "not a regular file"},
        // Opened without waiting for a reader, so it cannot hang.
        {"an output that is a named pipe", {sample.string(), In("pipe.sis").string()}, "cannot be written"},
    };
    const std::set<std::string> inputs = Listing(Base() / "in");
    Options failingBig;
    failingBig.faults = "eio:*/in/big.sis";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"-s", "256"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ExpectRefused(Start(arguments, failingBig), 1, c.reason);
        EXPECT_TRUE(fs::is_empty(Base() / "out"));
        EXPECT_EQ(Listing(Base() / "in"), inputs);
        EXPECT_EQ(fs::file_size(In("not-a-folder")), 0u);
    }
    // A link is never written through, and what it names stays as it was.
    fs::create_symlink(In("empty.sis"), Out("link.png"));
    ExpectRefused(Start({"-s", "256", sample.string(), Out("link.png").string()}), 1, "cannot be written");
    EXPECT_EQ(fs::file_size(In("empty.sis")), 0u);
}

TEST_F(ThumbnailerCommandTest, WrongArgumentsEndWithTwo)
{
    const std::string sample = (fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    const std::string out = Out().string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {sample},
        {sample, out, out},
        {"-s", "0", sample, out},
        {"-s", "-3", sample, out},
        {"-s", "big", sample, out},
        {"-s", "99999999999", sample, out},
        {sample, out, "-s"},
        {"--quality", "9", sample, out},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        ExpectRefused(Start(arguments), 2, "usage: discshell-thumbnailer [-s SIZE] INPUT OUTPUT");
        EXPECT_TRUE(fs::is_empty(Base() / "out"));
    }
    // A size beyond the largest thumbnail is served at that one.
    const Outcome run = Start({"--size", "5000", sample, out});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(DecodedPng(Out()).width, 1008);  // 21 x 48, in 1024
}

// A write that fails halfway (here at the file size limit, as on a full
// disc) takes back what it wrote: a file it made is removed, one the file
// manager made is left empty.
TEST_F(ThumbnailerCommandTest, AWriteThatFailsHalfwayLeavesNothing)
{
    const std::string sample = (fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis").string();
    Options limited;
    limited.fileSizeLimit = 100;
    ExpectRefused(Start({"-s", "256", sample, Out().string()}, limited), 1, "cannot be written (File too large)");
    EXPECT_TRUE(fs::is_empty(Base() / "out"));
    Write(Out(), {});
    ExpectRefused(Start({"-s", "256", sample, Out().string()}, limited), 1, "cannot be written (File too large)");
    EXPECT_EQ(fs::file_size(Out()), 0u);
}

// A read that never ends (a hung share) is cut off by the time limit, which
// also holds the processor time; what was written is nothing.
TEST_F(ThumbnailerCommandTest, ASlowReadIsCutOffByTheTimeLimit)
{
    const fs::path sample = fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis";
    fs::copy_file(sample, In("slow.sis"));
    std::string limits;
    Options options;
    options.faults = "slow=60000:*/in/slow.sis";
    // The limits are set before the first read, which then sleeps.
    options.whileRunning = [&](pid_t pid) {
        const fs::path file = "/proc/" + std::to_string(pid) + "/limits";
        for (int i = 0; i < 2000 && limits.find("Max cpu time              5") == std::string::npos; ++i) {
            std::this_thread::sleep_for(5ms);
            limits = Text(file);
        }
    };
    const Outcome run = Start({"-s", "128", In("slow.sis").string(), Out().string()}, options);
    ExpectRefused(run, 1, "slow.sis: took longer than 10 seconds");
    EXPECT_NE(limits.find("Max cpu time              5                    6                    seconds"),
              std::string::npos)
        << limits;
    EXPECT_TRUE(fs::is_empty(Base() / "out"));
}

}  // namespace
