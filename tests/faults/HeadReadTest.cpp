// The search and the card read only the installers' bytes they need, counted
// by the fault shim (rules in CMakeLists.txt) on a disc in a folder called
// HeadRead-* that the tests make: the search finds an installer by its
// name in another language having read its head alone, and the card shows
// its name and icon having read the head, the information file and a few
// bytes of each file.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Cp1251.h"
#include "browsing/ProgramCard.h"
#include "browsing/ProgramFinderLogic.h"
#include "browsing/ReadAhead.h"
#include "catalogue/Lookups.h"
#include "disc/DiscRoot.h"
#include "installers/ProgramDetails.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/InstallerFiles.h"
#include "support/faultshim/ShimCounters.h"

namespace {

namespace fs = std::filesystem;
using installer_files::Bytes;

constexpr const char* kInstallers = "*/HeadRead-*/disc/Coll/*";  // counted
constexpr const char* kDrive = "*/HeadRead-*/disc/*";            // on a drive
constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kRussian = 0x10;
constexpr uint64_t kProgramBytes = 2 << 20;  // each installer's program file

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes Aif(uint32_t uid, const std::string& caption)
{
    installer_files::IconPlan icon;
    icon.picture =
        installer_files::BitmapPlan{48, 48, 8, true, installer_files::kPlain, std::vector<uint32_t>(48 * 48, 0x42)};
    icon.mask =
        installer_files::BitmapPlan{48, 48, 1, false, installer_files::kPlain, std::vector<uint32_t>(48 * 48, 1)};
    return installer_files::AifFile({uid, {{kEnglish, caption}}, {icon}});
}

// An installer of a large program, its information file last, named in
// English and in Russian (Windows-1251).
Bytes Installer(uint32_t uid, const std::string& english, const std::string& russian)
{
    installer_files::InstallerPlan plan;
    plan.uid = uid;
    plan.languages = {kEnglish, kRussian};
    plan.names = {english, russian};
    plan.files = {
        {0,
         0,
         "game.app",
         "!:\\System\\Apps\\Game\\Game.app",
         {installer_files::E32Image(0x10000079, 0x1000006C, uid, Bytes(kProgramBytes, 0x5A))}},
        {0, 0, "game.aif", "!:\\System\\Apps\\Game\\Game.aif", {Aif(uid, english)}},
    };
    return installer_files::InstallerBytes(plan);
}

const std::string kChessRu = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB";  // "Шахматы"
const std::string kDraughtsRu = "\xD8\xE0\xF8\xEA\xE8";       // "Шашки"

class HeadReadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(dlsym(RTLD_DEFAULT, "discshell_faultshim_counters"), nullptr) << "the fault shim is not preloaded";
        char pattern[] = "/tmp/HeadRead-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        fs::create_directories(base_ / "disc" / "EpocList");
        fs::create_directories(base_ / "disc" / "Coll");
        fs::create_directories(base_ / "cwd");
        disc_images::WriteAll(base_ / "disc" / "EpocList" / "Card Games.txt",
                              "Chess\r\nchess.sis\r\nDraughts\r\ndraughts.sis\r\n");
        chess_ = Installer(0x10005A03, "Chess", kChessRu);
        disc_images::WriteAll(base_ / "disc" / "Coll" / "chess.sis", Text(chess_));
        disc_images::WriteAll(base_ / "disc" / "Coll" / "draughts.sis",
                              Text(Installer(0x10005A04, "Draughts", kDraughtsRu)));
        const auto reset = faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset");
        ASSERT_NE(reset, nullptr);
        reset();
    }
    void TearDown() override { fs::remove_all(base_); }

    disc::DiscRoot Disc() const { return test_support::FolderDisc(base_ / "disc", base_ / "cwd"); }

    static faultshim::Counters Counted(const std::string& glob)
    {
        faultshim::Counters counters;
        EXPECT_TRUE(faultshim::CountersOf(glob, counters)) << glob;
        return counters;
    }

    fs::path base_;
    Bytes chess_;
};

TEST_F(HeadReadTest, TheSearchFindsAnotherLanguagesNameHavingReadOnlyTheInstallersHeads)
{
    const disc::DiscRoot disc = Disc();
    const std::unique_ptr<catalogue::ProgramSearch> index = browsing::BuildProgramSearch(disc);
    const std::vector<catalogue::SearchMatch> found = index->Matches(base::Cp1251ToUtf8("\xF8\xE0\xF8\xEA"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hit->name, "Draughts");
    ASSERT_NE(found[0].matched, nullptr);
    EXPECT_EQ(*found[0].matched, kDraughtsRu);
    ASSERT_EQ(index->WithUid(0x10005A03).size(), 1u);

    // Two installers of over 2 MB each: one head each, nothing more.
    const faultshim::Counters read = Counted(kInstallers);
    EXPECT_GT(read.bytes, 0);
    EXPECT_LE(read.bytes, 2 * static_cast<long long>(installers::kProgramHeadBytes));
    // On the drive: the list and the two heads, whole sectors each.
    const faultshim::Counters drive = Counted(kDrive);
    EXPECT_LE(drive.disc_bytes, 2 * static_cast<long long>(installers::kProgramHeadBytes) + 2048);
}

TEST_F(HeadReadTest, TheCardShowsItsNameAndIconHavingReadTheHeadAndTheInformationFile)
{
    const disc::DiscRoot disc = Disc();
    const auto list =
        std::make_shared<const catalogue::Lines>(catalogue::CategoryListLines(disc, "\\EpocList\\Card Games.txt"));
    const faultshim::Counters before = Counted(kInstallers);
    const browsing::ProgramCard card = browsing::ReadProgramCard(disc, {1, false, list, "Chess", {}});
    const faultshim::Counters after = Counted(kInstallers);
    EXPECT_EQ(card.name, base::Cp1251ToUtf8(kChessRu));
    EXPECT_EQ(card.icon.width, 48);
    EXPECT_TRUE(card.status.empty()) << card.status;
    EXPECT_EQ(card.needs.empty(), false);

    const long long aif = static_cast<long long>(Aif(0x10005A03, "Chess").size());
    const long long read = after.bytes - before.bytes;
    EXPECT_GE(read, aif);
    // The head, the information file and the program file's first bytes.
    EXPECT_LE(read, static_cast<long long>(installers::kProgramHeadBytes) + aif +
                        static_cast<long long>(installers::kCodeHeadBytes))
        << "of " << chess_.size();
}

// Read ahead, the category list a click reads costs the drive nothing more.
TEST_F(HeadReadTest, AClickFindsItsListReadAhead)
{
    const disc::DiscRoot disc = Disc();
    {
        browsing::ReadAhead ahead(disc);
        ahead.Wait();
    }
    const faultshim::Counters before = Counted(kDrive);
    EXPECT_GT(before.disc_bytes, 0);
    const catalogue::Lines list = catalogue::CategoryListLines(disc, "\\EpocList\\Card Games.txt");
    EXPECT_EQ(list.size(), 4u);
    const faultshim::Counters after = Counted(kDrive);
    EXPECT_GT(after.reads, before.reads);
    EXPECT_EQ(after.disc_bytes, before.disc_bytes);
    EXPECT_EQ(after.seeks, before.seeks);
    EXPECT_EQ(after.charged_ns, before.charged_ns);
}

}  // namespace
