#include "base/Sha256.h"

#include <nettle/sha2.h>

#include "base/HexText.h"

namespace base {

// Nettle's, which the archive reader already loads, and which uses the
// processor's SHA instructions where it has them (bench/HashBench.cpp).
struct Sha256::State {
    sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    sha256_init(&state_->context);
}

Sha256::~Sha256() = default;

void Sha256::Add(const uint8_t* data, std::size_t size)
{
    sha256_update(&state_->context, size, data);
}

std::string Sha256::Hex()
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&state_->context, sizeof digest, digest);  // and starts afresh
    return HexBytes(digest, sizeof digest);
}

std::string Sha256Hex(const uint8_t* data, std::size_t size)
{
    Sha256 sha;
    sha.Add(data, size);
    return sha.Hex();
}

}  // namespace base
