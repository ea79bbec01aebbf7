// A part of a disc file read alone (DiscFiles::StreamRange), on a disc in a
// folder, in an ISO image and in ZIP archives (stored and deflated), with
// the fault shim preloaded (rules in CMakeLists.txt): the bytes of ranges at
// the start, in the middle, at the end, past the end and empty; files that
// cannot be opened or are cut short; and the bytes each read takes from the
// medium, counted by the shim.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/faultshim/ShimCounters.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kBigBytes = 3 * kMiB;
constexpr uint64_t kCutBytes = 100 * kKiB;  // cut.bin, which the folder's rule ends at 50,000 bytes
constexpr uint64_t kCutAt = 50000;
constexpr uint64_t kImageCutAt = 1572864;  // cut.iso's rule
constexpr uint64_t kAll = std::numeric_limits<uint64_t>::max();

std::string Text()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    return text;
}

// The disc's kinds, each read through DiscRoot::Open as the shell opens it.
enum class Kind { Folder, Iso, StoredZip, DeflatedZip };

const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::Folder: return "folder";
    case Kind::Iso: return "ISO";
    case Kind::StoredZip: return "stored ZIP";
    case Kind::DeflatedZip: return "deflated ZIP";
    }
    return "";
}

class RangedReadTest : public testing::Test {
protected:
    void SetUp() override
    {
        using RuleCount = int (*)();
        const auto rules = reinterpret_cast<RuleCount>(dlsym(RTLD_DEFAULT, "discshell_faultshim_rules"));
        ASSERT_NE(rules, nullptr) << "the fault shim is not preloaded";
        ASSERT_EQ(rules(), 7);
        char pattern[] = "/tmp/RangedRead-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        fs::create_directories(Root() / "Coll");
        fs::create_directories(base_ / "cwd");
        big_ = disc_images::Noise(kBigBytes);
        text_ = Text();
        disc_images::WriteAll(Root() / "Coll" / "big.bin", big_);
        disc_images::WriteAll(Root() / "Coll" / "small.txt", text_);
        disc_images::WriteAll(Root() / "Coll" / "cut.bin", big_.substr(0, kCutBytes));
        disc_images::WriteAll(Root() / "Coll" / "short.bin", big_.substr(0, kCutBytes));
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Root() const { return base_ / "disc"; }

    // The disc of that kind, made on first use: the folder itself, or an
    // image of it (the big file first in a ZIP, each entry stored or
    // deflated as the kind says).
    fs::path Made(Kind kind)
    {
        switch (kind) {
        case Kind::Folder: return Root();
        case Kind::Iso: {
            const fs::path iso = base_ / "disc.iso";
            if (!fs::exists(iso))
                disc_images::MakeIso(Root(), iso);
            return iso;
        }
        case Kind::StoredZip:
        case Kind::DeflatedZip: {
            const bool stored = kind == Kind::StoredZip;
            const fs::path zip = base_ / (stored ? "stored.zip" : "deflated.zip");
            if (!fs::exists(zip)) {
                disc_images::MakeZip(zip, {{"Coll/", "", 0, true, false},
                                           {"Coll/big.bin", big_, 0, false, stored},
                                           {"Coll/small.txt", text_, 0, false, stored}});
            }
            return zip;
        }
        }
        return {};
    }

    disc::DiscRoot Open(const fs::path& root)
    {
        std::string error;
        std::optional<disc::DiscRoot> disc = test_support::OpenDisc(root, base_ / "cwd", error);
        if (!disc)
            ADD_FAILURE() << root << ": " << error;
        return disc ? *disc : test_support::FolderDisc(Root(), base_ / "cwd");
    }

    disc::DiscRoot Open(Kind kind) { return Open(Made(kind)); }

    std::string Slice(uint64_t offset, uint64_t length) const
    {
        return offset >= big_.size() ? std::string() : big_.substr(offset, length);
    }

    fs::path base_;
    std::string big_;
    std::string text_;
};

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// What the shim counted for a rule's pattern since the last reset.
faultshim::Counters Counted(const std::string& glob)
{
    faultshim::Counters counters{};
    EXPECT_TRUE(faultshim::CountersOf(glob, counters)) << glob;
    return counters;
}

void ResetCounters()
{
    const auto reset = faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset");
    ASSERT_NE(reset, nullptr);
    reset();
}

TEST_F(RangedReadTest, GivesTheRangeUpToTheFilesEnd)
{
    using disc::RangeOutcome;
    struct Case {
        const char* what;
        uint64_t offset;
        uint64_t length;
        RangeOutcome outcome;
    };
    const Case cases[] = {
        {"the start", 0, 1000, RangeOutcome::Read},
        {"the middle", kMiB + 3, 5000, RangeOutcome::Read},
        {"more than a piece", 100, 700 * kKiB, RangeOutcome::Read},
        {"the end", kBigBytes - 100, 100, RangeOutcome::Read},
        {"across the end", kBigBytes - 100, 1000, RangeOutcome::Ended},
        {"past the end", kBigBytes + 10, 10, RangeOutcome::Ended},
        {"empty at the end", kBigBytes, 0, RangeOutcome::Read},
        {"empty", 500, 0, RangeOutcome::Read},
        {"the whole file", 0, kAll, RangeOutcome::Ended},
        {"to the last offset", 1, kAll, RangeOutcome::Ended},
    };
    for (const Kind kind : {Kind::Folder, Kind::Iso, Kind::StoredZip, Kind::DeflatedZip}) {
        const disc::DiscRoot disc = Open(kind);
        const disc::DiscFile file = disc.File("\\Coll\\big.bin");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(kind)) + ", " + c.what);
            std::vector<uint8_t> bytes = {1, 2, 3};  // replaced
            EXPECT_EQ(file.ReadRange(c.offset, c.length, bytes), c.outcome);
            EXPECT_TRUE(Text(bytes) == Slice(c.offset, c.length)) << bytes.size() << " bytes";
        }
        // Another file after the ranges, and the same one whole: the
        // image's reader is left fit for both.
        std::vector<uint8_t> bytes;
        EXPECT_EQ(disc.File("\\coll\\SMALL.TXT").ReadRange(7, 20, bytes), disc::RangeOutcome::Read);
        EXPECT_EQ(Text(bytes), text_.substr(7, 20));
        ASSERT_EQ(file.Read(kBigBytes, bytes), disc::ReadOutcome::Read);
        EXPECT_TRUE(Text(bytes) == big_);
    }
}

TEST_F(RangedReadTest, WhatCannotBeReadWholeCannotBeReadInPart)
{
    for (const Kind kind : {Kind::Folder, Kind::Iso, Kind::StoredZip, Kind::DeflatedZip}) {
        SCOPED_TRACE(NameOf(kind));
        const disc::DiscRoot disc = Open(kind);
        for (const char* path : {"\\Coll", "\\Coll\\missing.bin", "\\Coll\\big.bin\\below"}) {
            SCOPED_TRACE(path);
            std::vector<uint8_t> bytes = {1};
            EXPECT_EQ(disc.File(path).ReadRange(0, 10, bytes), disc::RangeOutcome::CannotOpen);
            EXPECT_TRUE(bytes.empty());
            // Nothing asked of a file that is not there is still a file that is not there.
            EXPECT_EQ(disc.File(path).ReadRange(0, 0, bytes), disc::RangeOutcome::CannotOpen);
        }
    }
}

// A file that ends before the size its folder gives: a range before the
// cut reads, one that reaches it cannot be opened, as the whole file
// cannot; one past the size reads nothing and says so.
TEST_F(RangedReadTest, AFileCutShortFailsWhereTheRangeReachesTheCut)
{
    using disc::RangeOutcome;
    const disc::DiscRoot disc = Open(Kind::Folder);
    const disc::DiscFile cut = disc.File("\\Coll\\cut.bin");
    struct Case {
        uint64_t offset;
        uint64_t length;
        RangeOutcome outcome;
    };
    const Case cases[] = {
        {0, 1000, RangeOutcome::Read},
        {kCutAt - 10, 10, RangeOutcome::Read},
        {kCutAt - 10, 11, RangeOutcome::CannotOpen},
        {kCutAt + 10, 100, RangeOutcome::CannotOpen},
        {kCutBytes - 10, 100, RangeOutcome::CannotOpen},
        {kCutBytes + 10, 100, RangeOutcome::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(cut.ReadRange(c.offset, c.length, bytes), c.outcome);
        const bool none = c.outcome == RangeOutcome::CannotOpen || c.offset >= kCutBytes;
        EXPECT_TRUE(Text(bytes) == (none ? "" : Slice(c.offset, c.length)));
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(cut.Read(kMiB, bytes), disc::ReadOutcome::CannotOpen);

    // Reads that come back 7 bytes at a time still give the range.
    EXPECT_EQ(disc.File("\\Coll\\short.bin").ReadRange(1000, 3000, bytes), RangeOutcome::Read);
    EXPECT_TRUE(Text(bytes) == Slice(1000, 3000));
}

// An ISO image that ends inside a file (the shim cuts it at 1.5 MiB, inside
// the big file's run).
TEST_F(RangedReadTest, AnImageCutShortFailsWhereTheRangeReachesTheCut)
{
    disc_images::MakeIso(Root(), base_ / "cut.iso");
    const std::size_t run = disc_images::ReadAll(base_ / "cut.iso").find(big_.substr(0, 4096));
    ASSERT_NE(run, std::string::npos);
    ASSERT_LT(run, kImageCutAt);
    ASSERT_GT(run + kBigBytes, kImageCutAt);
    const uint64_t cutAt = kImageCutAt - run;  // in the file

    const disc::DiscRoot disc = Open(base_ / "cut.iso");
    const disc::DiscFile big = disc.File("\\Coll\\big.bin");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(big.ReadRange(cutAt - 1000, 1000, bytes), disc::RangeOutcome::Read);
    EXPECT_TRUE(Text(bytes) == Slice(cutAt - 1000, 1000));
    EXPECT_EQ(big.ReadRange(cutAt - 1000, 1001, bytes), disc::RangeOutcome::CannotOpen);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(big.ReadRange(0, kAll, bytes), disc::RangeOutcome::CannotOpen);
    EXPECT_EQ(big.ReadRange(kBigBytes + 1, 10, bytes), disc::RangeOutcome::Ended);
    EXPECT_EQ(big.Read(kBigBytes, bytes), disc::ReadOutcome::CannotOpen);
}

// A ZIP entry whose directory claims another size than it inflates to:
// the claim bounds every range, and a range that reaches the claimed end
// finds the entry does not end there.
TEST_F(RangedReadTest, AZipEntryOfAnotherSizeThanItClaimsFailsAtTheClaimedEnd)
{
    using disc::RangeOutcome;
    const std::string zip = disc_images::ReadAll(Made(Kind::DeflatedZip));
    struct Case {
        const char* what;
        uint32_t claimed;
        uint64_t offset;
        uint64_t length;
        RangeOutcome outcome;
    };
    const Case cases[] = {
        {"claims less, within the claim", 16, 0, 10, RangeOutcome::Read},
        {"claims less, to the claim", 16, 6, 10, RangeOutcome::CannotOpen},
        {"claims less, past the claim", 16, 0, 1000, RangeOutcome::CannotOpen},
        {"claims more, within the bytes", kBigBytes + 1000, kMiB, 100, RangeOutcome::Read},
        {"claims more, past the bytes", kBigBytes + 1000, kBigBytes - 10, 100, RangeOutcome::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lying = zip;
        ASSERT_EQ(disc_images::RewriteClaimedSize(lying, "Coll/big.bin", c.claimed), 2);
        const fs::path image = base_ / "lying.zip";
        disc_images::WriteAll(image, lying);
        const disc::DiscRoot disc = Open(image);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(disc.File("\\Coll\\big.bin").ReadRange(c.offset, c.length, bytes), c.outcome);
        if (c.outcome == RangeOutcome::Read) {
            EXPECT_TRUE(Text(bytes) == Slice(c.offset, c.length));
        }
        // The reader is left fit for the next file.
        EXPECT_EQ(disc.File("\\Coll\\small.txt").ReadRange(0, kAll, bytes), RangeOutcome::Ended);
        EXPECT_EQ(Text(bytes), text_);
    }
}

// A part of a stored entry is read in place, unchecked; a range over the
// whole entry goes through the archive reader, which checks its CRC.
TEST_F(RangedReadTest, AStoredEntryReadWholeHasItsCrcChecked)
{
    std::string zip = disc_images::ReadAll(Made(Kind::StoredZip));
    const std::size_t at = zip.find(big_.substr(0, 4096));
    ASSERT_NE(at, std::string::npos);
    zip[at + 2 * kMiB] = static_cast<char>(zip[at + 2 * kMiB] ^ 1);
    const fs::path image = base_ / "damaged.zip";
    disc_images::WriteAll(image, zip);
    const disc::DiscRoot disc = Open(image);
    const disc::DiscFile big = disc.File("\\Coll\\big.bin");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(big.ReadRange(kMiB, 100, bytes), disc::RangeOutcome::Read);
    EXPECT_TRUE(Text(bytes) == Slice(kMiB, 100));
    EXPECT_EQ(big.ReadRange(0, kBigBytes, bytes), disc::RangeOutcome::CannotOpen);
    EXPECT_EQ(big.Read(kBigBytes, bytes), disc::ReadOutcome::CannotOpen);
}

// The bytes each range takes from the medium, as the shim counts them:
// a folder's file, an ISO file and a stored entry give the range alone (an
// ISO file one read of its first 8 bytes more, which tell a compressed
// one); a deflated entry is inflated from its start to the range's end, so
// that the image is read up to a block past the compressed bytes before it.
TEST_F(RangedReadTest, ARangeReadsOnlyWhatItNeeds)
{
    const uint64_t kRange = 4096;
    struct Case {
        Kind kind;
        const char* glob;
        uint64_t offset;
        uint64_t least;  // bytes read from the medium
        uint64_t most;
    };
    const Case cases[] = {
        {Kind::Folder, "*/RangedRead-*/disc/Coll/big.bin", kMiB, kRange, kRange},
        {Kind::Iso, "*/RangedRead-*/disc.iso", kMiB, kRange, kRange + 8},
        {Kind::StoredZip, "*/RangedRead-*/stored.zip", kMiB, kRange, kRange},
        // Opening the archive reader reads its directory at the end, then the
        // entry's header and its bytes a block (64 KiB) at a time.
        {Kind::DeflatedZip, "*/RangedRead-*/deflated.zip", 0, kRange, 4 * 64 * kKiB},
        {Kind::DeflatedZip, "*/RangedRead-*/deflated.zip", 2 * kMiB, 2 * kMiB, 2 * kMiB + 4 * 64 * kKiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.kind)) + " from " + std::to_string(c.offset));
        const disc::DiscRoot disc = Open(c.kind);
        ResetCounters();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(disc.File("\\Coll\\big.bin").ReadRange(c.offset, kRange, bytes), disc::RangeOutcome::Read);
        EXPECT_TRUE(Text(bytes) == Slice(c.offset, kRange));
        const faultshim::Counters counted = Counted(c.glob);
        EXPECT_GE(counted.bytes, static_cast<long long>(c.least));
        EXPECT_LE(counted.bytes, static_cast<long long>(c.most));
    }
}

}  // namespace
