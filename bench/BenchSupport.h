#pragma once

// What the benchmarks share: the folder they make their disc in, files
// written there, and a clock.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of `runs` timings of `work`, in milliseconds.
template <typename Work>
double MedianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Counts what is written to it and keeps none of it, as a pipe to another
// program would: a command's output measured without its memory.
class CountingBuffer : public std::streambuf {
public:
    uint64_t count = 0;

protected:
    int_type overflow(int_type c) override
    {
        count += traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += static_cast<uint64_t>(n);
        return n;
    }
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder named on the command line, or else a fresh one under /tmp.
// What the benchmark made there (Entry) is removed at the end, and a fresh
// folder with it; a named folder itself stays.
class WorkFolder {
public:
    WorkFolder(int argc, char** argv, const std::string& prefix)
    {
        if (argc > 1) {
            base_ = argv[1];
            return;
        }
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder under /tmp");
        base_ = pattern;
        fresh_ = true;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        if (fresh_)
            std::filesystem::remove_all(base_, ignored);
        else
            for (const std::filesystem::path& entry : made_)
                std::filesystem::remove_all(entry, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // A path in the folder that is removed at the end.
    std::filesystem::path Entry(const std::string& name)
    {
        made_.push_back(base_ / name);
        return made_.back();
    }

private:
    std::filesystem::path base_;
    bool fresh_ = false;
    std::vector<std::filesystem::path> made_;
};

}  // namespace bench
