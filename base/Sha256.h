#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace base {

// SHA-256 of bytes in memory, as lowercase hex: how the catalogue export
// names a file's content.
std::string Sha256Hex(const uint8_t* data, std::size_t size);

// The same of bytes that come in pieces: a disc image read a block at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const uint8_t* data, std::size_t size);
    // Of everything added, as lowercase hex; then a fresh start.
    std::string Hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace base
