#include "base/Digests.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <zlib.h>

#include <algorithm>

namespace base {

namespace {

// A piece small enough that the four digests each find it in the
// processor's cache, large enough that the calls cost nothing.
constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

struct Digester::State {
    uint64_t size = 0;
    uLong crc = crc32_z(0, nullptr, 0);
    md5_ctx md5{};
    sha1_ctx sha1{};
    sha256_ctx sha256{};

    State()
    {
        md5_init(&md5);
        sha1_init(&sha1);
        sha256_init(&sha256);
    }
};

Digester::Digester() : state_(std::make_unique<State>()) {}

Digester::~Digester() = default;

void Digester::Add(const uint8_t* data, std::size_t size)
{
    State& s = *state_;
    s.size += size;
    while (size > 0) {
        const std::size_t piece = std::min(size, kPieceBytes);
        s.crc = crc32_z(s.crc, data, piece);
        md5_update(&s.md5, piece, data);
        sha1_update(&s.sha1, piece, data);
        sha256_update(&s.sha256, piece, data);
        data += piece;
        size -= piece;
    }
}

Digests Digester::Finish()
{
    State& s = *state_;
    Digests digests;
    digests.size = s.size;
    digests.crc32 = static_cast<uint32_t>(s.crc);
    // Each digest function starts its context afresh.
    md5_digest(&s.md5, digests.md5.size(), digests.md5.data());
    sha1_digest(&s.sha1, digests.sha1.size(), digests.sha1.data());
    sha256_digest(&s.sha256, digests.sha256.size(), digests.sha256.data());
    s.size = 0;
    s.crc = crc32_z(0, nullptr, 0);
    return digests;
}

Digests DigestsOf(const uint8_t* data, std::size_t size)
{
    Digester digester;
    digester.Add(data, size);
    return digester.Finish();
}

}  // namespace base
