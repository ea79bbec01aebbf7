#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browsing/DiscLocation.h"
#include "support/TempDisc.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Folders named in the table below live under one temporary folder; "" is
// no folder at all.
class DiscLocationTest : public testing::Test {
protected:
    fs::path At(const std::string& name) const { return name.empty() ? fs::path() : temp_.Base() / name; }
    void Disc(const std::string& name) const { TempDisc::MakeDirAt(At(name) / "coll"); }
    void Folder(const std::string& name) const { TempDisc::MakeDirAt(At(name)); }

    TempDisc temp_;
};

TEST_F(DiscLocationTest, MediaRootsAreUserFoldersFirstThenTheSharedOnes)
{
    EXPECT_EQ(browsing::MediaRoots("ann"), (Paths{"/media/ann", "/run/media/ann", "/media", "/mnt"}));
    EXPECT_EQ(browsing::MediaRoots(""), (Paths{"/media", "/mnt"}));
}

TEST_F(DiscLocationTest, HoldsDiscIsACollFolderInAnyLetterCase)
{
    const struct {
        const char* entry;
        bool folder;
        bool holds;
    } cases[] = {
        {"Coll", true, true},        {"coll", true, true},
        {"COLL", true, true},        {"Coll", false, false},  // a file of that name is no disc
        {"Collection", true, false}, {"", true, false},       // an empty folder
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.folder ? " folder" : " file"));
        const fs::path disc = TempDisc::MakeDirAt(temp_.Base() / std::to_string(n++));
        if (*c.entry) {
            if (c.folder)
                TempDisc::MakeDirAt(disc / c.entry);
            else
                TempDisc::WriteAt(disc / c.entry, "x");
        }
        EXPECT_EQ(browsing::HoldsDisc(disc), c.holds);
    }
    EXPECT_FALSE(browsing::HoldsDisc(temp_.Base() / "missing"));
    EXPECT_FALSE(browsing::HoldsDisc(fs::path()));
}

TEST_F(DiscLocationTest, FindDiscsTriesTheCurrentFolderThenTheProgramsThenTheMedia)
{
    // Discs: the current folder "here", the program's own disc "carried"
    // (the program in carried/linux/bin), and "media/a/usb", "media/a/dvd"
    // and "mnt/stick" on the media; "media/a/empty" and "plain" hold none.
    Disc("here");
    Folder("plain");
    Disc("carried");
    Folder("carried/linux/bin");
    Disc("media/a/usb");
    Disc("media/a/dvd");
    Folder("media/a/empty");
    Disc("mnt/stick");
    const Paths allMedia{At("media/a"), At("mnt")};

    const struct {
        const char* what;
        std::string current;
        std::string program;
        Paths media;
        Paths found;
    } cases[] = {
        {"the current folder comes first", "here", "carried/linux/bin", allMedia, {At("here")}},
        {"then the program's folder or one above it", "plain", "carried/linux/bin", allMedia, {At("carried")}},
        {"the program's own folder", "plain", "carried", allMedia, {At("carried")}},
        {"then every disc among the media, in order",
         "plain",
         "plain",
         allMedia,
         {At("media/a/dvd"), At("media/a/usb"), At("mnt/stick")}},
        {"one disc on the media", "plain", "plain", {At("mnt")}, {At("mnt/stick")}},
        {"a media root that does not exist", "plain", "plain", {At("nowhere"), At("mnt")}, {At("mnt/stick")}},
        {"a media root is not itself a disc", "plain", "plain", {At("carried/linux")}, {}},
        {"nothing anywhere", "plain", "plain", {At("media/a/empty")}, {}},
        {"no program folder known", "plain", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindDiscs(browsing::DiscSearch{At(c.current), At(c.program), c.media}), c.found);
    }
}

TEST_F(DiscLocationTest, FindDiscsOffersAMediumReachedTwiceOnce)
{
    Disc("run/media/ann/usb");
    Folder("media");
    fs::create_directory_symlink(At("run/media/ann"), At("media/ann"));
    Folder("plain");
    EXPECT_EQ(FindDiscs(browsing::DiscSearch{At("plain"), At("plain"), {At("media/ann"), At("run/media/ann")}}),
              (Paths{At("media/ann/usb")}));
}

}  // namespace
