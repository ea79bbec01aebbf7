#include "base/Sha256.h"

#include <nettle/sha2.h>

#include "base/HexText.h"

namespace base {

// Nettle's, which the archive reader already loads, and which uses the
// processor's SHA instructions where it has them (bench/HashBench.cpp).
std::string Sha256Hex(const uint8_t* data, std::size_t size)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, data);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return HexBytes(digest, sizeof digest);
}

}  // namespace base
