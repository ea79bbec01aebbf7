// The disc check reading the screenshots it decodes in disc order, whatever
// order the screenshot index names them in: the drive's seeks counted by the
// fault shim (a drive model that never sleeps) on a disc in a folder called
// CheckOrder-* that the test makes.

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/DiscWalk.h"
#include "checking/DiscCheck.h"
#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/PictureTestFiles.h"
#include "support/faultshim/ShimCounters.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kImages = "*/CheckOrder-*/disc/images/*";  // on a drive

TEST(CheckOrderTest, TheScreenshotsAreReadInDiscOrderAndReportedInTheIndexsOrder)
{
    ASSERT_NE(dlsym(RTLD_DEFAULT, "discshell_faultshim_counters"), nullptr) << "the fault shim is not preloaded";
    char pattern[] = "/tmp/CheckOrder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path base = pattern;
    fs::create_directories(base / "disc" / "Coll");
    fs::create_directories(base / "disc" / "images");
    fs::create_directories(base / "cwd");
    // The index names the pictures against their order on the disc; the
    // last one named (first on the disc) is damaged.
    std::string index;
    for (const char name : std::string("edcba")) {
        index += std::string(1, static_cast<char>(name - 'a' + 'A')) + "\r\n" + name + ".bmp\r\n";
        disc_images::WriteAll(base / "disc" / "images" / (std::string(1, name) + ".bmp"),
                              name == 'a' ? std::string("BM broken") : picture_tests::SolidBmp(64, 64, 0x336699));
    }
    disc_images::WriteAll(base / "disc" / "Coll" / "data.txt", index);
    const disc::DiscRoot disc = test_support::FolderDisc(base / "disc", base / "cwd");
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);

    faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset")();
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true);
    faultshim::Counters drive;
    EXPECT_TRUE(faultshim::CountersOf(kImages, drive));
    fs::remove_all(base);

    EXPECT_EQ(report.picturesDecoded, 5u);
    // One seek at most, to the first picture; in the index's order every
    // picture after the first would cost one.
    EXPECT_GT(drive.reads, 0);
    EXPECT_LE(drive.seeks, 1);
    const std::vector<checking::Finding> bad = report.OfKind(checking::FindingKind::BadScreenshot);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].line, 10u);
}

}  // namespace
