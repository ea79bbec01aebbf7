// Times the digests on 256 MiB in memory beside the floor of reading those
// bytes once: SHA-256 as the catalogue export and the manifest take it
// (base::Sha256Hex, nettle's) beside OpenSSL's, each of CRC32, MD5 and SHA-1
// alone, and the four in one pass as the manifest takes them
// (base::Digester). Then base64 as the export writes icons (base::Base64,
// nettle's) beside nettle's called straight and beside only making a string
// of its length, on the sizes of the sample disc's icons as PNG.
//
//   discshell_hash_bench
#include <nettle/base64.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <nettle/nettle-meta.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "base/Base64.h"
#include "base/Digests.h"
#include "base/HexText.h"
#include "base/Sha256.h"

namespace {

constexpr std::size_t kBytes = std::size_t{256} << 20;
constexpr int kRuns = 5;

using bench::MedianMs;

volatile uint64_t sink = 0;

std::vector<uint8_t> Noise(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Every byte read once, eight at a time: what any digest must at least do.
uint64_t ReadOnce(const std::vector<uint8_t>& bytes)
{
    uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = 0;
        __builtin_memcpy(&word, bytes.data() + i, 8);
        sum += word;
    }
    return sum;
}

// One of nettle's digests of the bytes, through its table of digests.
double NettleMs(const nettle_hash& hash, const uint8_t* data)
{
    std::vector<uint8_t> context(hash.context_size);
    std::vector<uint8_t> digest(hash.digest_size);
    return MedianMs(kRuns, [&] {
        hash.init(context.data());
        hash.update(context.data(), kBytes, data);
        hash.digest(context.data(), digest.size(), digest.data());
        sink = digest[0];
    });
}

std::string NettleBase64(const uint8_t* data, std::size_t size)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    base64_encode_raw(out.data(), size, data);
    return out;
}

}  // namespace

int main()
{
    const std::vector<uint8_t> bytes = Noise(kBytes);
    const uint8_t* data = bytes.data();

    const double floorMs = MedianMs(kRuns, [&] { sink = ReadOnce(bytes); });
    std::printf("256 MiB in memory, medians of %d runs\n", kRuns);
    std::printf("%-44s %8s %8s\n", "work", "ms", "x floor");
    const auto row = [&](const char* what, double ms) { std::printf("%-44s %8.1f %8.1f\n", what, ms, ms / floorMs); };
    row("floor: every byte read once", floorMs);

    std::string shaOurs;
    row("SHA-256, base::Sha256Hex (nettle)", MedianMs(kRuns, [&] { shaOurs = base::Sha256Hex(data, kBytes); }));
    uint8_t openssl[32];
    unsigned int opensslSize = 0;
    row("SHA-256, OpenSSL (for comparison)",
        MedianMs(kRuns, [&] { EVP_Digest(data, kBytes, openssl, &opensslSize, EVP_sha256(), nullptr); }));
    if (shaOurs != base::HexBytes(openssl, opensslSize)) {
        std::printf("the two SHA-256 differ\n");
        return 1;
    }

    row("CRC32, zlib", MedianMs(kRuns, [&] { sink = crc32_z(0, data, kBytes); }));
    row("MD5, nettle", NettleMs(nettle_md5, data));
    row("SHA-1, nettle", NettleMs(nettle_sha1, data));
    // As the manifest reads a file: in pieces of a read's size.
    constexpr std::size_t kRead = 256 * 1024;
    base::Digests four;
    row("the four in one pass, base::Digester", MedianMs(kRuns, [&] {
            base::Digester digester;
            for (std::size_t at = 0; at < kBytes; at += kRead)
                digester.Add(data + at, kRead);
            four = digester.Finish();
        }));
    if (base::HexBytes(four.sha256) != shaOurs) {
        std::printf("the pass's SHA-256 differs\n");
        return 1;
    }

    // Icons: the sample disc's PNGs are 230 to 1,280 bytes.
    std::printf("\nbase64 of one icon, medians of %d runs of 20,000 each\n", kRuns);
    std::printf("%-12s %10s %10s %10s\n", "bytes", "base64 ns", "nettle ns", "copy ns");
    for (const std::size_t size : {256u, 512u, 1024u, 1536u}) {
        const std::vector<uint8_t> icon = Noise(size);
        if (base::Base64(icon.data(), size) != NettleBase64(icon.data(), size)) {
            std::printf("the two base64 differ at %zu bytes\n", size);
            return 1;
        }
        constexpr int kCalls = 20000;
        const auto perCall = [&](auto encode) {
            return MedianMs(kRuns,
                            [&] {
                                for (int i = 0; i < kCalls; ++i)
                                    sink = encode().size();
                            }) *
                   1e6 / kCalls;
        };
        const double ours = perCall([&] { return base::Base64(icon.data(), size); });
        const double nettle = perCall([&] { return NettleBase64(icon.data(), size); });
        // The floor: a string of the output's length made and filled.
        const double copy = perCall([&] { return std::string((size + 2) / 3 * 4, 'A'); });
        std::printf("%-12zu %10.0f %10.0f %10.0f\n", size, ours, nettle, copy);
    }
    return 0;
}
