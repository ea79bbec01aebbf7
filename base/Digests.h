#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace base {

// What a file's bytes come to, as archives of disc images publish it per
// file: its size, CRC32, MD5, SHA-1 and SHA-256.
struct Digests {
    uint64_t size = 0;
    uint32_t crc32 = 0;
    std::array<uint8_t, 16> md5{};
    std::array<uint8_t, 20> sha1{};
    std::array<uint8_t, 32> sha256{};
};

// The four digests of bytes that come in pieces, in one pass over them:
// each piece goes to the four in turn while it is in the processor's cache.
// MD5, SHA-1 and SHA-256 are nettle's, CRC32 zlib's (both already loaded
// by the archive reader).
class Digester {
public:
    Digester();
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    void Add(const uint8_t* data, std::size_t size);
    // The digests of everything added since the start (or the last Finish),
    // and a fresh start.
    Digests Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digests of bytes in memory.
Digests DigestsOf(const uint8_t* data, std::size_t size);

}  // namespace base
