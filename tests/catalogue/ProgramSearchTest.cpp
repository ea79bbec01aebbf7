/*
 * Tests searching by program name across the platforms of a walked disc. SetUp writes four lists,
 * walks the disc and builds the search from that walk, so a change to the disc after SetUp would
 * not reach the results. Find folds case and treats the Cyrillic letters yo and ye as one, and its
 * hits lead back to the walk by index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/DiscWalk.h"
#include "catalogue/ProgramSearch.h"
#include "support/TempDisc.h"

namespace {

class ProgramSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_.Write("\\EpocList\\Arcade Games.txt",
                    "Space Dash\r\nx\r\n\xCA\xE0\xF0\xF2\xE0 \xEC\xE5\xF2\xF0\xEE\r\nx\r\n"  // Карта метро
                    "\xB8\xEB\xEA\xE0\r\nx\r\n");                                            // ёлка
        temp_.Write("\\EpocList\\Maps.txt", "Street Finder\r\nx\r\n");
        temp_.Write("\\Series3List\\Board Games.txt", "Chess 3\r\nx\r\n\xC5\xCB\xCA\xC0\r\nx\r\n");  // ЕЛКА
        temp_.Write("\\SienaList\\Time.txt", "World Clock\r\nx\r\nSPACE clock\r\nx\r\n");
        walk_ = WalkDisc(temp_.Disc());
        // Built after the walk, which it takes as input; the pointer lets it be created here and
        // not with the fixture.
        search_ = std::make_unique<ProgramSearch>(walk_);
    }

    std::vector<std::string> Names(const std::string& text) const
    {
        std::vector<std::string> names;
        // Copies the names out of the hits, in the order Find returns them.
        for (const SearchHit* hit : search_->Find(text))
            names.push_back(hit->name);
        return names;
    }

    TempDisc temp_;
    DiscWalk walk_;
    std::unique_ptr<ProgramSearch> search_;
};

struct SearchCase {
    const char* what;
    std::string text;  // Windows-1251
    std::vector<std::string> names;
};

const std::string kKarta = "\xCA\xE0\xF0\xF2\xE0 \xEC\xE5\xF2\xF0\xEE";
// This name and the next differ in case and in their first letter, yo against ye, and must still
// match the same queries.
const std::string kYolka = "\xB8\xEB\xEA\xE0";
const std::string kYelka = "\xC5\xCB\xCA\xC0";

TEST_F(ProgramSearchTest, FindsEveryPlatformsPrograms)
{
    // Hits come in walk order, one per program however often the text occurs: "c" is three times
    // in "SPACE clock", which is listed once. For the yo cases, the query B8 EB folds to E5 EB,
    // and the stored C5 CB folds to the same bytes.
    const SearchCase cases[] = {
        {"empty text finds nothing", "", {}},
        {"Latin, any case, across platforms", "sPaCe", {"Space Dash", "SPACE clock"}},
        {"inside a name", "clo", {"World Clock", "SPACE clock"}},
        {"Cyrillic upper case finds lower", "\xCA\xC0\xD0\xD2\xC0", {kKarta}},
        {"Cyrillic lower case finds upper", "\xEC\xE5\xD2", {kKarta}},
        {"yo finds ye and yo", "\xB8\xEB", {kYolka, kYelka}},
        {"YO upper finds both", "\xA8\xCB\xCA\xC0", {kYolka, kYelka}},
        {"ye finds yo", "\xE5\xEB\xEA", {kYolka, kYelka}},
        {"digits and blanks", "s 3", {"Chess 3"}},
        {"nothing matches", "zz", {}},
        {"never across two names", "dash\n", {}},
        {"first and last name", "c", {"Space Dash", "Chess 3", "World Clock", "SPACE clock"}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Names(c.text), c.names);
    }
}

TEST_F(ProgramSearchTest, HitsCarryTheirPlatformAndCategory)
{
    ASSERT_EQ(search_->Size(), 8u);  // "Maps" is under two groups, read once
    const std::vector<const SearchHit*> hits = search_->Find("street");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->platform, 1);
    EXPECT_EQ(hits[0]->category, "Maps");
    ASSERT_NE(TreeNodeAt(hits[0]->node), nullptr);
    EXPECT_EQ(TreeNodeAt(hits[0]->node)->text, "Maps");
    // The hit's list and program are indexes into the walk it was built from.
    EXPECT_EQ(walk_.lists[hits[0]->list].programs[hits[0]->program].name, "Street Finder");

    const std::vector<const SearchHit*> chess = search_->Find("CHESS");
    ASSERT_EQ(chess.size(), 1u);
    EXPECT_EQ(chess[0]->platform, 2);
    EXPECT_EQ(chess[0]->category, "Board Games");
    // Root 1 is the SIBO/Series3 tree, so the hit points into its own platform's branch.
    EXPECT_EQ(chess[0]->node.front(), 1u);
}

TEST_F(ProgramSearchTest, SearchFoldLowersLatinAndCyrillicAndYo)
{
    // Both forms of yo, A8 and B8, become E5, the lower-case ye. A1 becomes A2, so letters outside
    // the main alphabet range are lowered as well.
    EXPECT_EQ(SearchFold("AbZ \xC0\xDF\xA8\xB8\xA1"), "abz \xE0\xFF\xE5\xE5\xA2");
}

}  // namespace
