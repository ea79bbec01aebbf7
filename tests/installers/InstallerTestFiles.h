#pragma once

// Reading the installer tests' sample files, and reading bytes the way the
// program will: whole, through the one byte reader.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ByteReader.h"

namespace installer_tests {

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing test file " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> SampleFile(const std::string& name)
{
    return FileBytes(std::filesystem::path(INSTALLER_TESTDATA_DIR) / name);
}

inline base::ByteReader Over(const std::vector<uint8_t>& bytes)
{
    return base::ByteReader(bytes.data(), bytes.size());
}

// The refusal's reason, or "" when `read` accepts the bytes.
template <typename Read>
std::string RefusalOf(Read read)
{
    try {
        read();
        return "";
    } catch (const base::ReadError& e) {
        return e.what();
    }
}

}  // namespace installer_tests
