// Times the thumbnailer on every installer and SIBO program of the sample
// disc, as a file manager runs it (the command started, a 256-pixel PNG
// written), beside its floor: reading the file once. Also the thumbnail made
// in the process (reading, decoding, fitting, PNG) and the command started
// with nothing to do (--help), to say where the time goes. Medians of kRuns
// runs, the file in the page cache.
//
//   discshell_thumbnailer_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "disc/RegularFile.h"
#include "installers/ProgramDetails.h"
#include "thumbnailer/Thumbnail.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 51;
constexpr int kSide = 256;

using bench::MedianMs;

// Runs the command to its end, what it prints thrown away (a SIBO native
// program's refusal among it).
void Command(const std::vector<std::string>& arguments)
{
    std::vector<std::string> strings = {THUMBNAILER_EXE};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " THUMBNAILER_EXE);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::vector<uint8_t> ReadOnce(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    disc::ReadRegularFile(path, installers::kMaxProgramFileBytes, bytes);
    return bytes;
}

}  // namespace

int main()
{
    std::vector<fs::path> files;
    for (const fs::path& folder : {fs::path(SAMPLE_DISC_DIR) / "Coll", fs::path(SAMPLE_DISC_DIR) / "Coll" / "Series3"})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".sis" || entry.path().extension() == ".app")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    char pattern[] = "/tmp/thumbnailer-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string out = std::string(pattern) + "/thumbnail.png";

    const double start = MedianMs(kRuns, [] { Command({"--help"}); });
    std::printf("the command started with nothing to do (--help): %.3f ms\n\n", start);
    std::printf("%-22s %7s %12s %14s %12s\n", "file", "bytes", "read once", "in process", "command");
    std::vector<double> reads, inProcess, commands;
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = ReadOnce(file);
        const double read = MedianMs(kRuns, [&] { ReadOnce(file); });
        const double made = MedianMs(kRuns, [&] { thumbnailer::ThumbnailPng(ReadOnce(file), kSide); });
        const double run = MedianMs(kRuns, [&] {
            fs::remove(out);
            Command({"-s", std::to_string(kSide), file.string(), out});
        });
        reads.push_back(read);
        inProcess.push_back(made);
        commands.push_back(run);
        std::printf("%-22s %7zu %9.3f ms %11.3f ms %9.3f ms\n", file.filename().string().c_str(), bytes.size(), read,
                    made, run);
    }
    fs::remove_all(pattern);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf(
        "\nmedian of %zu files: read once %.3f ms (the floor), in process %.3f ms, command %.3f ms "
        "(of which starting it %.3f ms)\n",
        files.size(), median(reads), median(inProcess), median(commands), start);
    return 0;
}
