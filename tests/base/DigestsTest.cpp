// A file's four digests in one pass: the standard examples (values from
// Python's hashlib and zlib), and the same digests whatever pieces the bytes
// come in, across the pass's own piece size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Digests.h"
#include "base/HexText.h"

namespace {

struct Expected {
    const char* crc32;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

void ExpectDigests(const base::Digests& digests, std::size_t size, const Expected& expected)
{
    EXPECT_EQ(digests.size, size);
    EXPECT_EQ(base::HexDigits(digests.crc32, 8), expected.crc32);
    EXPECT_EQ(base::HexBytes(digests.md5), expected.md5);
    EXPECT_EQ(base::HexBytes(digests.sha1), expected.sha1);
    EXPECT_EQ(base::HexBytes(digests.sha256), expected.sha256);
}

// 200,000 bytes counting up to 250 and round again: more than three of
// the pass's pieces, and no multiple of any block size.
std::vector<uint8_t> Counting()
{
    std::vector<uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

const Expected kCounting = {"a745c145", "415d6e662118c229c6ad3f950c24702a", "4fa3b414b52f18a8b007acc492540659f310282d",
                            "e24bc62381f1224fbbb74688663f8f9743b9680b193edd666835e97b06e730eb"};

TEST(DigestsTest, KnownDigests)
{
    struct Case {
        std::string input;
        Expected expected;
    };
    const Case cases[] = {
        {"",
         {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"abc",
         {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {"123456789",
         {"cbf43926", "25f9e794323b453885f5181f1b624d0b", "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
          "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"}},
        {std::string(1000000, 'a'),
         {"dc25bfbc", "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        ExpectDigests(base::DigestsOf(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size()), c.input.size(),
                      c.expected);
    }
}

TEST(DigestsTest, PiecesOfAnySizeGiveTheDigestsOfTheWhole)
{
    const std::vector<uint8_t> bytes = Counting();
    ExpectDigests(base::DigestsOf(bytes.data(), bytes.size()), bytes.size(), kCounting);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{4096}, std::size_t{65537}}) {
        SCOPED_TRACE(piece);
        base::Digester digester;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            digester.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        ExpectDigests(digester.Finish(), bytes.size(), kCounting);
    }
}

TEST(DigestsTest, FinishStartsAfresh)
{
    const std::vector<uint8_t> bytes = Counting();
    base::Digester digester;
    digester.Add(reinterpret_cast<const uint8_t*>("abc"), 3);
    digester.Finish();
    digester.Add(bytes.data(), bytes.size());
    ExpectDigests(digester.Finish(), bytes.size(), kCounting);
}

}  // namespace
