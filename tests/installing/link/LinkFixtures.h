#pragma once

// The shell's link client against the simulated handheld through the real
// ncpd (tests/support/simdevice): what a test needs to reach it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "installing/link/DeviceLink.h"
#include "support/simdevice/SimulatedDevice.h"

namespace link_fixtures {

using namespace std::chrono_literals;

// Only ncpd is needed: the shell speaks to it itself.
#define SKIP_WITHOUT_NCPD()                                                                                   \
    do {                                                                                                      \
        if (simdevice_test::Ncpd().empty())                                                                   \
            GTEST_SKIP() << "needs ncpd (Debian package plptools, scripts/packages-test.txt): not installed"; \
    } while (0)

inline installing::link::LinkOptions OptionsFor(const simdevice_test::SimulatedDevice& device)
{
    installing::link::LinkOptions options;
    options.address.port = static_cast<uint16_t>(device.Port());
    // Generous: a loaded machine runs the device, ncpd and the tests side by side.
    options.connectTimeout = 20s;
    return options;
}

inline std::unique_ptr<installing::link::DeviceLink> OpenLink(const simdevice_test::SimulatedDevice& device)
{
    std::unique_ptr<installing::link::DeviceLink> link;
    const installing::link::LinkStatus status = installing::link::DeviceLink::Open(OptionsFor(device), link);
    if (!status.ok())
        throw std::runtime_error("no link: " + status.log + "\n" + device.NcpdLog());
    return link;
}

inline std::vector<uint8_t> HostBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteHostBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Pattern(std::size_t size, unsigned seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// Every entry below a folder, '/'-separated, folders with a trailing '/', sorted.
inline std::vector<std::string> Tree(const std::filesystem::path& top)
{
    std::vector<std::string> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(top); it != std::filesystem::end(it); ++it)
        entries.push_back(std::filesystem::relative(it->path(), top).string() + (it->is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace link_fixtures
