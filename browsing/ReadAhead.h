#pragma once

#include <string>
#include <thread>
#include <vector>

namespace disc {
class DiscRoot;
}

namespace browsing {

// The disc's small files a user's clicks read, in the order a user meets
// them: the category lists of the first platform's root in the tree's order,
// the screenshot index, the other platforms' lists, the old programs'
// index. Disc paths (Windows-1251).
std::vector<std::string> ReadAheadPaths();

// Reads those files once, away from the window, so that the medium's cache
// holds them before a click asks (a drive answers a list it read already at
// once, where a seek and a spin-up would hold the click). Nothing is kept in
// memory: each file's bytes are read and let go. A file that is missing or
// cannot be read is passed over, the click reading it meets its error as
// ever. Stops at the next file once the object goes.
class ReadAhead {
public:
    explicit ReadAhead(const disc::DiscRoot& disc);
    ~ReadAhead() = default;  // the thread is asked to stop and joined
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits until every file was read or passed over (for the tests).
    void Wait() { thread_.join(); }

private:
    std::jthread thread_;
};

}  // namespace browsing
