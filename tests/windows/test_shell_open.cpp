// xdg-open receives the target as its one argument, untouched by any shell.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "windows/XdgOpenShell.h"

namespace {

// A stand-in xdg-open, first on PATH, that writes its arguments NUL-separated.
class RecordingXdgOpen : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so nothing is written to an
        // invalid folder.
        ASSERT_TRUE(dir_.isValid());
        bin_ = std::filesystem::path(dir_.path().toStdString());
        record_ = bin_ / "record";
        std::ofstream script(bin_ / "xdg-open");
        // printf repeats its format for each argument, ending each with a NUL. The output goes to
        // a .tmp file that is then renamed, so once the record exists it is complete.
        script << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << record_.string() << ".tmp'\n"
               << "mv '" << record_.string() << ".tmp' '" << record_.string() << "'\n";
        // Closed before use, so that the script's text is on disk when it is run.
        script.close();
        std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
        oldPath_ = qgetenv("PATH");
        // The old PATH stays behind the new folder because the script itself needs mv.
        qputenv("PATH", QByteArray::fromStdString(bin_.string()) + ":" + oldPath_);
    }
    void TearDown() override { qputenv("PATH", oldPath_); }

    // The arguments the stand-in received, waiting up to 10 s for it to run.
    std::vector<std::string> RecordedArguments() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If the wait timed out, the file does not open, bytes stays empty and the result is an
        // empty vector.
        std::ifstream in(record_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        std::string::size_type start = 0;
        // Each NUL ends one argument: "a\0b\0" gives a and b.
        for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }

    QTemporaryDir dir_;
    std::filesystem::path bin_;
    std::filesystem::path record_;
    QByteArray oldPath_;
};

class ShellOpenTest : public RecordingXdgOpen, public testing::WithParamInterface<std::string> {};

TEST_P(ShellOpenTest, PassesTheTargetAsItsOneArgument)
{
    XdgOpenShell shell;
    shell.Open(GetParam());
    // Comparing whole vectors also catches a target split at its spaces: "/disc/Coll/setup
    // file.exe" would arrive as two entries.
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{GetParam()});
}

// A web address, a path with a space, a folder, shell metacharacters with both kinds of quotes,
// and UTF-8 Cyrillic.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShellOpenTest,
    testing::Values("https://www.example.com/",
                    "/disc/Coll/setup file.exe",
                    "/disc/Coll/Old/Game 1/",
                    "/disc/Coll/a;touch x; $(id) `id` 'q' \"d\" | & > <.sis",
                    "/disc/Coll/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sis"));

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
