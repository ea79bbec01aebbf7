#pragma once

// How many bytes the process read while running a function, from the
// kernel's own count (/proc/self/io, "rchar"): a test can prove that a file
// was refused before it was read without timing anything.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

inline uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    throw std::runtime_error("/proc/self/io has no rchar line");
}

template <typename F>
uint64_t BytesReadBy(F&& f)
{
    const uint64_t before = BytesReadSoFar();
    f();
    return BytesReadSoFar() - before;
}

}  // namespace test_support
