// The shell's readers on a medium that fails, with the fault shim preloaded
// (rules in CMakeLists.txt): a list or picture whose bytes cannot all be
// read is a file that cannot be opened, never part of itself passed off as
// the whole; one that reads slowly or in short pieces reads whole.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disc/DiscRoot.h"
#include "catalogue/TextFile.h"
#include "pictures/Picture.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBigFileBytes = 3 * 1024 * 1024;
constexpr std::size_t kFaultedOffset = 1048576;  // the images' bad range, in the big file

std::string ListText()
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "Program " + std::to_string(i) + "\r\n";
    return text;
}

class FaultyDiscTest : public testing::Test {
protected:
    void SetUp() override
    {
        using RuleCount = int (*)();
        const auto rules = reinterpret_cast<RuleCount>(dlsym(RTLD_DEFAULT, "discshell_faultshim_rules"));
        ASSERT_NE(rules, nullptr) << "the fault shim is not preloaded";
        ASSERT_EQ(rules(), 13);
        char pattern[] = "/tmp/FaultyDisc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        fs::create_directories(Root() / "Coll");
        fs::create_directories(Root() / "EpocList");
        fs::create_directories(Root() / "images");
        fs::create_directories(base_ / "cwd");
        for (const char* name : {"eio", "badtail", "cut", "short", "slow", "plain"})
            disc_images::WriteAll(Root() / "EpocList" / (std::string(name) + ".txt"), ListText());
        const std::string bmp = disc_images::ReadAll(SAMPLE_DISC_DIR "/images/cardtower.bmp");
        const std::string jpeg = disc_images::ReadAll(SAMPLE_DISC_DIR "/images/lucky7.jpg");
        for (const char* name : {"eio.bmp", "cut.bmp", "short.bmp", "plain.bmp"})
            disc_images::WriteAll(Root() / "images" / name, bmp);
        for (const char* name : {"cut.jpg", "badtail.jpg", "plain.jpg"})
            disc_images::WriteAll(Root() / "images" / name, jpeg);
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Root() const { return base_ / "disc"; }
    disc::DiscRoot Disc() const { return test_support::FolderDisc(Root(), base_ / "cwd"); }

    fs::path base_;
};

// What LoadLines gives for a list, or the error it throws.
std::string ListOutcome(const disc::DiscRoot& disc, const std::string& discPath)
{
    try {
        const catalogue::Lines lines = catalogue::LoadLines(disc, discPath);
        return std::to_string(lines.size()) + " lines, the last \"" + (lines.empty() ? "" : lines.back()) + "\"";
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST_F(FaultyDiscTest, AListThatCannotBeReadWholeCannotBeOpened)
{
    const std::string whole = "20 lines, the last \"Program 19\"";
    struct Case {
        const char* name;
        std::string outcome;
    };
    const Case cases[] = {
        {"eio", "Cannot open file \\EpocList\\eio.txt"},          // every read fails
        {"badtail", "Cannot open file \\EpocList\\badtail.txt"},  // the reads past byte 40 fail
        {"cut", "Cannot open file \\EpocList\\cut.txt"},          // the file ends at 30 bytes of its 220
        {"short", whole},                                         // 7 bytes a read
        {"slow", whole},                                          // 20 ms a read
        {"plain", whole},
    };
    const disc::DiscRoot disc = Disc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListOutcome(disc, "\\EpocList\\" + std::string(c.name) + ".txt"), c.outcome);
    }
}

// What LoadPicture gives for a screenshot: its size, or the error.
std::string PictureOutcome(const disc::DiscRoot& disc, const std::string& discPath)
{
    try {
        const std::unique_ptr<pictures::Picture> picture = pictures::LoadPicture(discPath, disc.File(discPath));
        const pictures::Image* image = picture->Pixels();
        return image ? std::to_string(image->width) + "x" + std::to_string(image->height) : "drawing";
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST_F(FaultyDiscTest, AScreenshotThatCannotBeReadWholeCannotBeOpened)
{
    struct Case {
        const char* name;
        std::string outcome;
    };
    const Case cases[] = {
        {"eio.bmp", "Cannot open file \\images\\eio.bmp"},
        {"cut.bmp", "Cannot open file \\images\\cut.bmp"},          // 2000 bytes of a 230,454-byte bitmap
        {"cut.jpg", "Cannot open file \\images\\cut.jpg"},          // a JPEG decoder would grey the rest
        {"badtail.jpg", "Cannot open file \\images\\badtail.jpg"},  // reads past byte 2000 fail
        {"short.bmp", "320x240"},
        {"plain.bmp", "320x240"},
        {"plain.jpg", "640x240"},
    };
    const disc::DiscRoot disc = Disc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureOutcome(disc, "\\images\\" + std::string(c.name)), c.outcome);
    }
}

// A disc image whose bytes fail to read in the middle of one file: that file
// cannot be opened, every file before and after it reads as ever, and so
// does the faulted file's own first part, which a later read must not take
// for the whole.
TEST_F(FaultyDiscTest, AnImageFailingInsideAFileLosesThatFileAlone)
{
    // A small disc, its big file in a folder the ISO lays out last.
    const fs::path small = base_ / "small";
    for (const char* path : {"EpocList/plain.txt", "images/plain.bmp", "images/plain.jpg"}) {
        fs::create_directories((small / path).parent_path());
        fs::copy_file(Root() / path, small / path);
    }
    fs::create_directories(small / "Coll");
    fs::create_directories(small / "zzz");
    const std::string big = disc_images::Noise(kBigFileBytes);
    disc_images::WriteAll(small / "zzz" / "big.sis", big);
    const fs::path iso = base_ / "bad.iso";
    const fs::path cutIso = base_ / "cut.iso";
    disc_images::MakeIso(small, iso);
    fs::copy_file(iso, cutIso);
    const fs::path zip = base_ / "bad.zip";
    disc_images::ZipFolder(small, zip);

    for (const fs::path& image : {iso, cutIso, zip}) {
        SCOPED_TRACE(image.filename().string());
        // The bad range lies inside the big file's bytes in the image.
        const std::string imageBytes = disc_images::ReadAll(image);
        const std::size_t bigAt = imageBytes.find(big.substr(0, 4096));
        ASSERT_NE(bigAt, std::string::npos);
        ASSERT_LT(bigAt, kFaultedOffset);
        ASSERT_GT(bigAt + big.size(), kFaultedOffset + 4096 + 524288);

        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, base_ / "cwd", error);
        ASSERT_TRUE(disc.has_value()) << error;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(disc->File("\\zzz\\big.sis").Read(16 * 1024 * 1024, bytes), disc::ReadOutcome::CannotOpen);
        // Twice: a first failure must not leave part of the file behind.
        EXPECT_EQ(disc->File("\\zzz\\big.sis").Read(16 * 1024 * 1024, bytes), disc::ReadOutcome::CannotOpen);
        EXPECT_EQ(ListOutcome(*disc, "\\EpocList\\plain.txt"), "20 lines, the last \"Program 19\"");
        EXPECT_EQ(PictureOutcome(*disc, "\\images\\plain.bmp"), "320x240");
        EXPECT_EQ(PictureOutcome(*disc, "\\images\\plain.jpg"), "640x240");
    }
}

}  // namespace
