// The search across a shelf, made from what the library keeps: each disc's
// programs found as the disc's own search finds them, by list name,
// installer names in every language and UID, with the same place in the
// tree and the list; the discs that could not be read left out; a stopped
// reading, and the discs the window is told of before the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/Cp1251.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/ShelfSearch.h"
#include "disc/DiscRoot.h"
#include "shelf/Library.h"
#include "shelf/ReadShelf.h"
#include "shelf/ShelfSearchIndex.h"
#include "TestShelf.h"

namespace {

namespace fs = std::filesystem;

// What a match says, as the window uses it: the name, the platform, the
// node and row it chooses, and what matched when the list name did not.
using Found = std::tuple<std::string, int32_t, catalogue::TreePath, std::size_t, std::string>;

std::vector<Found> FoundBy(const std::vector<catalogue::SearchMatch>& matches)
{
    std::vector<Found> found;
    for (const catalogue::SearchMatch& match : matches)
        found.emplace_back(match.hit->name, match.hit->platform, match.hit->node, match.hit->program,
                           match.matched ? *match.matched : std::string());
    return found;
}

shelf::Shelf ReadFromLibrary(const test_shelf::TestShelf& made)
{
    shelf::Library library(made.LibraryFile());
    std::string error;
    std::optional<shelf::Shelf> read = shelf::ReadShelf(made.Shelf(), &library, {}, error);
    EXPECT_TRUE(read.has_value()) << error;
    return read ? std::move(*read) : shelf::Shelf{};
}

TEST(ShelfSearchTest, EachDiscIsFoundAsItsOwnSearchFindsIt)
{
    const test_shelf::TestShelf made;
    ReadFromLibrary(made);
    // The second reading takes every disc from the library unread.
    const shelf::Shelf read = ReadFromLibrary(made);
    ASSERT_EQ(read.kept, read.discs.size());
    const catalogue::ShelfSearch search = shelf::ShelfSearchOf(read);

    // Every disc but damaged.iso, in the shelf's order, named below its folder.
    std::vector<std::string> names;
    for (std::size_t disc = 0; disc < search.Size(); ++disc)
        names.push_back(search.Disc(disc).shown);
    EXPECT_EQ(names,
              (std::vector<std::string>{"changed.iso", "more/other-folder", "other.iso", "sample.iso", "zipped.zip"}));

    const char* typed[] = {
        "card",                                      // list names
        "\xd0\xba\xd0\xb0\xd1\x80\xd1\x82",          // "карт": Card Tower's Russian name, and Star Map's
        "tide",                                      // an old program's folder too
        "0x1000A5C2",                                // Card Tower's UID, which Star Map shares
        "10beef00",                                  // Tide Table's and Moon Phase's
        "\xd0\xbd\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x80",  // "набор": Mahjong Tile Sets', in Mahjong Tiles' ZIP
        "0x1000b598",                                // Mahjong Tile Sets' UID, in the same ZIP
        "s",                                         // nearly everything
    };
    for (std::size_t disc = 0; disc < search.Size(); ++disc) {
        const fs::path path = search.Disc(disc).path;
        SCOPED_TRACE(path.string());
        const disc::DiscOpening opened = disc::DiscRoot::Open(path, path, disc::DiscNeeds::Disc);
        ASSERT_TRUE(opened.disc) << opened.why;
        const std::unique_ptr<catalogue::ProgramSearch> own = browsing::BuildProgramSearch(*opened.disc);
        EXPECT_EQ(search.Disc(disc).search.Size(), own->Size());
        for (const char* text : typed) {
            SCOPED_TRACE(text);
            EXPECT_EQ(FoundBy(search.Disc(disc).search.Matches(text)), FoundBy(own->Matches(text)));
        }
    }

    // Mahjong Tiles, a ZIP's list entry, by what only its second installer says.
    const std::optional<std::size_t> sample = search.DiscAt((made.Shelf() / "sample.iso").string());
    ASSERT_TRUE(sample);
    const std::pair<const char*, const char*> byArchived[] = {
        {"\xd0\xbd\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x80", "\xcd\xe0\xe1\xee\xf0\xfb \xf4\xe8\xf8\xe5\xea"},  // Наборы фишек
        {"1000B598", "UID 0x1000b598"},
    };
    for (const auto& [text, matched] : byArchived) {
        const std::vector<Found> found = FoundBy(search.Disc(*sample).search.Matches(text));
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Found& f) {
            return std::get<0>(f) == "Mahjong Tiles" && std::get<4>(f) == matched;
        })) << text;
    }
}

// The window's search lets go of each disc's programs as it is made, and
// finds what the one made from the whole shelf finds.
TEST(ShelfSearchTest, TheSearchThatTakesTheShelfsProgramsFindsTheSame)
{
    const test_shelf::TestShelf made;
    shelf::Shelf read = ReadFromLibrary(made);
    const catalogue::ShelfSearch whole = shelf::ShelfSearchOf(read);
    const shelf::Shelf before = read;
    const catalogue::ShelfSearch taken = shelf::TakeShelfSearch(read);
    ASSERT_EQ(taken.Size(), whole.Size());
    for (const char* text : {"card", "tide", "0x10beef00"}) {
        const std::vector<catalogue::ShelfMatch> a = whole.Matches(text, std::nullopt);
        const std::vector<catalogue::ShelfMatch> b = taken.Matches(text, std::nullopt);
        ASSERT_EQ(a.size(), b.size()) << text;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].disc, b[i].disc);
            EXPECT_EQ(FoundBy({a[i].match}), FoundBy({b[i].match}));
        }
    }
    ASSERT_EQ(read.discs.size(), before.discs.size());
    for (std::size_t disc = 0; disc < read.discs.size(); ++disc) {
        EXPECT_TRUE(read.discs[disc].programs.empty());
        EXPECT_EQ(read.discs[disc].path, before.discs[disc].path);
        EXPECT_EQ(read.discs[disc].error, before.discs[disc].error);
    }
}

TEST(ShelfSearchTest, TheShelfsMatchesAreEveryDiscsButTheOneLeftOut)
{
    const test_shelf::TestShelf made;
    const catalogue::ShelfSearch search = shelf::ShelfSearchOf(ReadFromLibrary(made));
    const std::optional<std::size_t> other = search.DiscAt((made.Shelf() / "other.iso").string());
    ASSERT_TRUE(other);
    EXPECT_EQ(search.DiscAt((made.Shelf() / "damaged.iso").string()), std::nullopt);

    // Star Map by its Russian name, on the other disc as an image and as a folder.
    const std::string starMap = base::Cp1251ToUtf8(test_shelf::kStarMapRu);
    std::vector<std::size_t> discs;
    for (const catalogue::ShelfMatch& found : search.Matches(starMap, std::nullopt)) {
        discs.push_back(found.disc);
        EXPECT_EQ(found.match.hit->name, "Star Map");
        ASSERT_NE(found.match.matched, nullptr);
        EXPECT_EQ(*found.match.matched, test_shelf::kStarMapRu);
    }
    EXPECT_EQ(discs, (std::vector<std::size_t>{1, 2}));
    ASSERT_EQ(search.Matches(starMap, other).size(), 1u);
    EXPECT_EQ(search.Matches(starMap, other).front().disc, 1u);
    EXPECT_TRUE(search.Matches("", std::nullopt).empty());
}

TEST(ShelfSearchTest, TheWindowIsToldTheShelfsDiscsBeforeTheyAreRead)
{
    const test_shelf::TestShelf made;
    std::string error;
    const auto discs = shelf::FindShelfDiscs(made.Shelf(), error);
    ASSERT_TRUE(discs) << error;
    std::vector<std::string> names;
    for (const auto& [path, kind] : *discs)
        names.push_back(path.lexically_relative(made.Shelf()).string());
    // damaged.iso among them: its first bytes are an ISO's.
    EXPECT_EQ(names, (std::vector<std::string>{"changed.iso", "damaged.iso", "more/other-folder", "other.iso",
                                               "sample.iso", "zipped.zip"}));
    EXPECT_FALSE(shelf::FindShelfDiscs(made.Base() / "none", error));
    EXPECT_FALSE(error.empty());

    // Stopped before it starts, the reading reads no disc and keeps none.
    shelf::Library library(made.LibraryFile());
    const std::atomic<bool> stop{true};
    const std::optional<shelf::Shelf> stopped = shelf::ReadShelf(made.Shelf(), &library, {}, error, &stop);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->read, 0u);
    EXPECT_TRUE(stopped->discs.empty());
    // Only notes.txt is kept, as no disc: its first bytes were all it took.
    for (const auto& [path, kept] : library.KeptBelow(made.Shelf()))
        EXPECT_EQ(kept.kind, shelf::DiscKind::None) << path;
}

}  // namespace
