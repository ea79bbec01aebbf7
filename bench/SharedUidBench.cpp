// Times --check, --check --json and --catalogue on a generated disc of
// 40,000 programs in 127 lists: 20,000 whose installers all carry one UID (as
// programs built from one template do) beside 20,000 of their own UIDs. Each
// runs in a child process of its own, so that its peak memory is its own;
// beside each, its floor: every list and installer read once (the time), and
// a child that does that and holds nothing (the memory). What each writes
// is counted, not kept.
//
//   discshell_shared_uid_bench [--shared N] [FOLDER]
//       (N programs of the one UID, 20,000 unless given; the disc is made in
//       FOLDER, default a fresh folder under /tmp, and removed)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/GeneratedDisc.h"
#include "checking/CatalogueExport.h"
#include "checking/CheckReports.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOwn = 20000;
constexpr uint32_t kSharedUid = 0x10ABCDEF;
constexpr int kRuns = 3;

struct ChildRun {
    double ms = 0;
    double peakMb = 0;
    uint64_t written = 0;
    int status = -1;
};

// `work` in a child process: its time seen from here, its peak resident
// memory, what it wrote (its return) and how it ended.
ChildRun InChild(const std::function<uint64_t(int& status)>& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const bench::Clock::time_point start = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        int status = 0;
        const uint64_t written = work(status);
        const uint64_t sent[2] = {written, static_cast<uint64_t>(status)};
        (void)!write(pipeEnds[1], sent, sizeof sent);
        _exit(0);
    }
    close(pipeEnds[1]);
    uint64_t got[2] = {0, 0};
    (void)!read(pipeEnds[0], got, sizeof got);
    close(pipeEnds[0]);
    int waited = 0;
    rusage usage{};
    wait4(pid, &waited, 0, &usage);
    ChildRun run;
    run.ms = bench::MillisecondsSince(start);
    run.peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    run.written = got[0];
    run.status = static_cast<int>(got[1]);
    return run;
}

// The median run by time, of kRuns.
ChildRun Median(const std::function<uint64_t(int& status)>& work)
{
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(InChild(work));
    std::sort(runs.begin(), runs.end(), [](const ChildRun& a, const ChildRun& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

std::vector<fs::path> FilesBelow(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    int kShared = 20000;
    if (argc > 2 && std::string(argv[1]) == "--shared") {
        kShared = std::stoi(argv[2]);
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    bench::WorkFolder folder(argc, argv, "shared-uid-bench");
    const fs::path root = folder.Entry("disc");
    const bench::Clock::time_point made = bench::Clock::now();
    // Programs 0..19,999 share the UID; 20,000..39,999 have their own.
    bench::MakeDisc(root, {.programs = kShared + kOwn,
                           .first = 0,
                           .uid = [kShared](int i) { return i < kShared ? kSharedUid : bench::OwnUid(i); },
                           .screenshots = false});
    const std::vector<fs::path> files = FilesBelow(root);
    std::printf("generated %d programs (%d of UID 0x%08x, %d of their own) in %zu lists, %zu files, in %.0f ms\n",
                kShared + kOwn, kShared, kSharedUid, kOwn, bench::kLists, files.size(), bench::MillisecondsSince(made));

    // The floor: every list and installer read once, holding nothing.
    const ChildRun floor = Median([&](int&) {
        uint64_t bytes = 0;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
        }
        return bytes;
    });
    std::printf("floor: every file read once %.0f ms, peak memory %.1f MB (%.1f MB read)\n", floor.ms, floor.peakMb,
                floor.written / 1048576.0);

    struct Mode {
        const char* name;
        std::function<int(std::ostream&, std::ostream&)> run;
    };
    const Mode modes[] = {
        {"--check",
         [&](std::ostream& out, std::ostream& err) { return checking::RunDiscCheck(root, false, true, out, err); }},
        {"--check --json",
         [&](std::ostream& out, std::ostream& err) { return checking::RunDiscCheck(root, true, true, out, err); }},
        {"--catalogue",
         [&](std::ostream& out, std::ostream& err) { return checking::RunCatalogueExport(root, out, err); }},
    };
    for (const Mode& mode : modes) {
        const ChildRun run = Median([&](int& status) {
            bench::CountingBuffer counted;
            std::ostream out(&counted);
            bench::CountingBuffer errors;
            std::ostream err(&errors);
            status = mode.run(out, err);
            return counted.count;
        });
        std::printf("%-15s %6.0f ms (%.1fx the floor), peak memory %6.1f MB (%.1fx), %6.2f MB written, exit %d\n",
                    mode.name, run.ms, run.ms / floor.ms, run.peakMb, run.peakMb / floor.peakMb,
                    run.written / 1048576.0, run.status);
    }
    return 0;
}
