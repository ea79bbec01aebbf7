// The main window's logic over a disc image: what it opens on the desktop
// are private copies of the image's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/ErrorOf.h"
#include "support/Fakes.h"
#include "support/TempDisc.h"
#include "browsing/InstallRoads.h"
#include "browsing/MainFormLogic.h"
#include "disc/DiscRoot.h"

namespace fs = std::filesystem;

namespace {

class ImageActionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string chess = "\xd8\xe0\xf5\xec\xe0\xf2\xfb";  // "Chess" in Russian, Windows-1251
        tmp_.Write("\\coll\\data.txt", "");
        tmp_.Write("\\EpocList\\Games.txt", chess + "\r\n" + chess + ".sis\r\n");
        tmp_.Write("\\Coll\\" + chess + ".sis", "installer bytes");
        tmp_.Write("\\SienaList\\Old Soft.txt", "Chess\r\nx\r\n");
        tmp_.Write("\\Coll\\Old\\old.txt", "0042 Chess\r\n");
        tmp_.Write("\\Coll\\Old\\0042\\CHESS.APP", "old program");
        tmp_.Write("\\Coll\\Old\\0042\\Sub\\board.dat", "board");
        const fs::path iso = tmp_.Base() / "disc.iso";
        disc_images::MakeIso(tmp_.Root(), iso);
        setenv("XDG_CACHE_HOME", (tmp_.Base() / "cache").c_str(), 1);
        std::string error;
        std::optional<disc::DiscRoot> opened = test_support::OpenDisc(iso, tmp_.CurrentDir(), error);
        ASSERT_TRUE(opened) << error;
        disc_ = std::make_unique<disc::DiscRoot>(*opened);
        logic_ = std::make_unique<browsing::MainFormLogic>(view_, *disc_, shell_, "https://publisher.example/disc");
        logic_->Form2 = &form2_;
        logic_->DecodePicture = form2_.Decoder();
        logic_->FormCreate();
    }

    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    void Choose(const std::string& nodeText)
    {
        logic_->TreeView1Changing(nodeText);
        view_.selectedNode = nodeText;
    }

    fs::path Copies() const { return tmp_.Base() / "cache" / "discshell"; }

    TempDisc tmp_;
    FakeMainView view_;
    FakeScreenshotView form2_;
    FakeShell shell_;
    std::unique_ptr<disc::DiscRoot> disc_;
    std::unique_ptr<browsing::MainFormLogic> logic_;
};

TEST_F(ImageActionsTest, InstallOpensACopyOfTheInstaller)
{
    Choose("EPOC");
    Choose("Games");
    ASSERT_TRUE(view_.Select("\xd8\xe0\xf5\xec\xe0\xf2\xfb"));
    logic_->ListBox1Click();
    logic_->Image8Click();
    logic_->Image8Click();
    ASSERT_EQ(shell_.opened.size(), 2u);
    const fs::path opened = shell_.opened[0];
    EXPECT_EQ(shell_.opened[1], shell_.opened[0]) << "copied once";
    // The copy goes with the shell: the user is offered to keep one.
    EXPECT_EQ(shell_.places, std::vector<browsing::TargetPlace>(2, browsing::TargetPlace::PrivateCopy));
    EXPECT_EQ(opened.filename(), "Шахматы.sis");
    EXPECT_EQ(opened.parent_path().filename(), "Coll");
    EXPECT_EQ(opened.parent_path().parent_path().parent_path(), Copies());
    EXPECT_EQ(disc_images::ReadAll(opened), "installer bytes");
    // Whoever opens the copy reads it; no one else may.
    EXPECT_EQ(fs::status(opened.parent_path().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    disc_.reset();
    logic_.reset();
    EXPECT_FALSE(fs::exists(opened));
    EXPECT_TRUE(fs::is_empty(Copies()));
}

TEST_F(ImageActionsTest, OldSoftOpensACopyOfTheWholeFolder)
{
    Choose("SIBO/Siena");
    Choose("Old Soft");
    ASSERT_TRUE(view_.Select("Chess"));
    logic_->Image8Click();
    ASSERT_EQ(shell_.opened.size(), 1u);
    const fs::path folder = shell_.opened[0];
    EXPECT_EQ(shell_.places, std::vector<browsing::TargetPlace>{browsing::TargetPlace::PrivateCopy});
    EXPECT_EQ(folder.filename(), "0042");
    EXPECT_EQ(disc_images::ReadAll(folder / "CHESS.APP"), "old program");
    EXPECT_EQ(disc_images::ReadAll(folder / "Sub" / "board.dat"), "board");
}

// The folder's copy out of the image is made away from the window, with the
// roads' worker; the folder opens once it is made.
TEST_F(ImageActionsTest, OldSoftCopiesTheFolderAwayFromTheWindow)
{
    FakeBackgroundWork roadWork;
    logic_->Roads().Worker = &roadWork;
    Choose("SIBO/Siena");
    Choose("Old Soft");
    ASSERT_TRUE(view_.Select("Chess"));
    logic_->Image8Click();
    EXPECT_TRUE(shell_.opened.empty()) << "opened before its copy was made";
    EXPECT_FALSE(fs::exists(Copies()) && !fs::is_empty(Copies())) << "copied on the window's thread";
    ASSERT_EQ(roadWork.jobs.size(), 1u);
    roadWork.RunAll();
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(shell_.places, std::vector<browsing::TargetPlace>{browsing::TargetPlace::PrivateCopy});
    EXPECT_EQ(disc_images::ReadAll(fs::path(shell_.opened[0]) / "CHESS.APP"), "old program");
}

}  // namespace
