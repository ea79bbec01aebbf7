/*
 * Checks the search over the program names of a disc, and the folding and UID parsing it uses. The
 * fixture writes category lists to a temporary disc, walks it, and builds a ProgramSearch from the
 * walk; typed text then goes in and hits come out in the order of the lists. Names on the disc are
 * Windows-1251, while Matches takes UTF-8, so the encoding of each string matters. The later tests
 * add the names and UIDs of installers, given as a map by path, through which a program can be
 * found as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/ProgramSearch.h"
#include "support/SearchHits.h"
#include "support/TempDisc.h"

namespace {

class ProgramSearchTest : public ::testing::Test {
protected:
    // The order is fixed: the lists must be on the disc before WalkDisc reads it, and the search
    // is built from the finished walk. Files written later in a test are in neither walk_ nor
    // search_.
    void SetUp() override
    {
        temp_.Write("\\EpocList\\Arcade Games.txt",
                    "Space Dash\r\nx\r\n\xCA\xE0\xF0\xF2\xE0 \xEC\xE5\xF2\xF0\xEE\r\nx\r\n"  // Карта метро
                    "\xB8\xEB\xEA\xE0\r\nx\r\n");                                            // ёлка
        temp_.Write("\\EpocList\\Maps.txt", "Street Finder\r\nx\r\n");
        temp_.Write("\\Series3List\\Board Games.txt", "Chess 3\r\nx\r\n\xC5\xCB\xCA\xC0\r\nx\r\n");  // ЕЛКА
        temp_.Write("\\SienaList\\Time.txt", "World Clock\r\nx\r\nSPACE clock\r\nx\r\n");
        walk_ = catalogue::WalkDisc(temp_.Disc());
        search_ = std::make_unique<catalogue::ProgramSearch>(walk_);
    }

    // Takes Windows-1251 text and keeps the order of the hits, so the tests check the order of
    // results too.
    std::vector<std::string> Names(const std::string& text) const
    {
        std::vector<std::string> names;
        for (const catalogue::SearchHit* hit : test_support::HitsFor(*search_, text))
            names.push_back(hit->name);
        return names;
    }

    TempDisc temp_;
    catalogue::DiscWalk walk_;
    // A pointer, because the search can only be built in SetUp, once walk_ is filled. Members are
    // destroyed in reverse order, so it goes before the walk it was made from.
    std::unique_ptr<catalogue::ProgramSearch> search_;
};

struct SearchCase {
    const char* what;
    std::string text;  // Windows-1251
    std::vector<std::string> names;
};

const std::string kKarta = "\xCA\xE0\xF0\xF2\xE0 \xEC\xE5\xF2\xF0\xEE";
// This name and the next differ in case and in their first letter, yo against ye, so finding both
// with one text needs both foldings.
const std::string kYolka = "\xB8\xEB\xEA\xE0";
const std::string kYelka = "\xC5\xCB\xCA\xC0";

TEST_F(ProgramSearchTest, FindsEveryPlatformsPrograms)
{
    // Expected names follow the platforms 1, 2, 3 and, within a list, its lines. So "c" gives
    // "Space Dash", then "Chess 3", then the two clocks. The case with a line break makes sure
    // that a match cannot run from the end of one name into the next.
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
    // Arcade Games has 3 names, Maps 1, Board Games 2 and Time 2, which makes 8. Reading Maps once
    // for each group would give 9.
    ASSERT_EQ(search_->Size(), 8u);  // "Maps" is under two groups, read once
    const std::vector<const catalogue::SearchHit*> hits = test_support::HitsFor(*search_, "street");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->platform, 1);
    EXPECT_EQ(hits[0]->category, "Maps");
    // A hit's node is a path through the category tree, and TreeNodeAt returns a pointer that is
    // checked here before the next line uses it.
    ASSERT_NE(catalogue::TreeNodeAt(hits[0]->node), nullptr);
    EXPECT_EQ(catalogue::TreeNodeAt(hits[0]->node)->text, "Maps");
    // The hit's list and program are indexes into the walk, so they only make sense with the walk
    // the search was built from.
    EXPECT_EQ(walk_.lists[hits[0]->list].programs[hits[0]->program].name, "Street Finder");

    const std::vector<const catalogue::SearchHit*> chess = test_support::HitsFor(*search_, "CHESS");
    ASSERT_EQ(chess.size(), 1u);
    EXPECT_EQ(chess[0]->platform, 2);
    EXPECT_EQ(chess[0]->category, "Board Games");
    // The first step of the node path is 1 although the platform is 2, so the one cannot stand in
    // for the other.
    EXPECT_EQ(chess[0]->node.front(), 1u);
}

TEST_F(ProgramSearchTest, SearchFoldLowersLatinAndCyrillicAndYo)
{
    // Both forms of yo, \xA8 and \xB8, become \xE5, the byte of lower-case ye. Folding keeps one
    // byte for each byte, so the length does not change.
    EXPECT_EQ(catalogue::SearchFold("AbZ \xC0\xDF\xA8\xB8\xA1"), "abz \xE0\xFF\xE5\xE5\xA2");
}

// Folding a character of any script: what Windows-1251 has folds as its
// byte does; Latin, Greek and Cyrillic letters beyond it to lower case.
TEST_F(ProgramSearchTest, SearchFoldUnicodeLowersEveryScriptAndYo)
{
    // Some rows rule out simple arithmetic on the code. The multiplication sign U+00D7 sits among
    // the Latin capitals, but adding 0x20 would make it the division sign U+00F7. The capital of
    // U+00FF is U+0178, far from it. Both small sigmas fold to one, so a word typed in capitals
    // finds a name that ends in the final form.
    const struct {
        char32_t from;
        char32_t to;
    } cases[] = {
        {U'A', U'a'}, {U'z', U'z'}, {U'5', U'5'}, {U'Я', U'я'}, {U'Ё', U'е'}, {U'ё', U'е'},   {U'Ў', U'ў'},
        {U'É', U'é'}, {U'é', U'é'}, {U'Ä', U'ä'}, {U'×', U'×'}, {U'Ł', U'ł'}, {U'Ş', U'ş'},   {U'Ő', U'ő'},
        {U'Ž', U'ž'}, {U'İ', U'i'}, {U'Ÿ', U'ÿ'}, {U'Ț', U'ț'}, {U'Σ', U'σ'}, {U'ς', U'σ'},   {U'Ά', U'ά'},
        {U'Ώ', U'ώ'}, {U'Ѝ', U'ѝ'}, {U'Ә', U'ә'}, {U'Ӂ', U'ӂ'}, {U'«', U'«'}, {U'中', U'中'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.from));
        // Compared as numbers, so that a failure prints code points.
        EXPECT_EQ(static_cast<unsigned>(catalogue::SearchFoldUnicode(c.from)), static_cast<unsigned>(c.to));
    }
}

// Letters that Windows-1251 has are kept, accented Latin ones lose their accent, and a character
// with no such substitute becomes one question mark. The six Greek letters therefore give six
// marks, not one for each UTF-8 byte.
TEST_F(ProgramSearchTest, ANameIsShownInTheDiscsCodePageWithPlainLettersForAccented)
{
    const struct {
        const char* utf8;
        std::string shown;  // Windows-1251
    } cases[] = {
        {"Card Tower", "Card Tower"},
        {"Карточная башня", "\xCA\xE0\xF0\xF2\xEE\xF7\xED\xE0\xFF \xE1\xE0\xF8\xED\xFF"},
        {"Château «Noir»", "Chateau \xABNoir\xBB"},
        {"Łódź", "Lodz"},
        {"Știri", "Stiri"},
        {"Πύργος", "??????"},
        {"Straße", "Stra?e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(catalogue::SearchShownCp1251(c.utf8), c.shown);
    }
}

// A UID is typed whole: 8 hex digits in any case, "0x" before them or not.
// Part of one names no program, since a name's digits would find it too.
TEST_F(ProgramSearchTest, ATypedUidIsEightHexDigitsWithOrWithoutItsPrefix)
{
    // The optional keeps a typed zero, which is a valid UID, apart from text that is no UID.
    // Blanks are dropped around the digits but not between them, and seven or nine digits are
    // refused rather than padded or cut. A sign is refused too, though the standard number parsers
    // would accept it.
    const struct {
        const char* typed;
        std::optional<uint32_t> uid;
    } cases[] = {
        {"0x10005a03", 0x10005a03},    {"0X10005A03", 0x10005a03},    {"10005a03", 0x10005a03},
        {"10005A03", 0x10005a03},      {" 0x10005a03 ", 0x10005a03},  {"0x00000000", 0u},
        {"0xffffffff", 0xffffffffu},   {"0x10005a0", std::nullopt},   {"10005a0", std::nullopt},
        {"0x10005a033", std::nullopt}, {"0x1000 5a03", std::nullopt}, {"1000g5a03", std::nullopt},
        {"x10005a03", std::nullopt},   {"0x", std::nullopt},          {"", std::nullopt},
        {"-10005a03", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(catalogue::TypedUid(c.typed), c.uid);
    }
}

// The names each installer gives, as the browsing layer reads them from the
// files: Card Tower's installer is shared by a list entry of another
// platform; Hedgehog's has a Russian name, a Greek one (a UTF-16 name) and
// one with a tab; Old Chess's installer gave nothing.
TEST_F(ProgramSearchTest, FindsAProgramByItsInstallersNamesAndUid)
{
    temp_.Write("\\EpocList\\Card Games.txt",
                "Card Tower\r\nct.sis\r\nHedgehog\r\nhog.sis\r\nOld Chess\r\nbad.sis\r\n");
    // Replaces the fixture's list of that name. Its entry uses the same ct.sis as Card Tower, so
    // two programs on different platforms share one installer.
    temp_.Write("\\Series3List\\Board Games.txt", "Tower of Cards\r\nct.sis\r\n");
    for (const char* installer : {"ct.sis", "hog.sis", "bad.sis"})
        temp_.Write(std::string("\\Coll\\") + installer, "x");
    // A new walk is needed, since the fixture's was made before these files were written.
    const catalogue::DiscWalk walk = catalogue::WalkDisc(temp_.Disc());
    catalogue::InstallerNamesByPath installers;
    // The key is the installer's path on the disc. The flag beside each name tells its encoding
    // here: false for Windows-1251, true for UTF-8. The UIDs follow the names.
    installers["\\Coll\\ct.sis"] = catalogue::InstallerNames{{{base::Utf8ToCp1251("Карточная башня"), false},
                                                              {"Card Tower", true},
                                                              {"Château de cartes", true},
                                                              {"Kartenturm", true}},
                                                             {0x10005a03}};
    installers["\\Coll\\hog.sis"] = catalogue::InstallerNames{
        {{base::Utf8ToCp1251("Ёжик в тумане"), false}, {"Πύργος", true}, {"Sonic\tHog", false}},
        {0x1000abcd, 0x1000abce}};
    // An installer that gave nothing must not hide its program: "old" still finds it by its list
    // name.
    installers["\\Coll\\bad.sis"] = catalogue::InstallerNames{};
    const catalogue::ProgramSearch search(walk, installers);

    // "list name|what matched", in UTF-8.
    const auto found = [&](const std::string& typed) {
        std::vector<std::string> texts;
        // matched is empty when the list name itself was found, which leaves nothing after the
        // bar. Otherwise it holds the installer's name, or the UID, that led to the program.
        for (const catalogue::SearchMatch& match : search.Matches(typed))
            texts.push_back(base::Cp1251ToUtf8(match.hit->name) + "|" +
                            (match.matched ? base::Cp1251ToUtf8(*match.matched) : ""));
        return texts;
    };
    using Texts = std::vector<std::string>;
    const Texts byRussian = {"Card Tower|Карточная башня", "Tower of Cards|Карточная башня"};
    // The text shown has lost its accent, although the accent must be typed to find it: matching
    // uses the full name, and only the display is reduced to the disc's code page.
    const Texts byFrench = {"Card Tower|Chateau de cartes", "Tower of Cards|Chateau de cartes"};
    const Texts byUid = {"Card Tower|UID 0x10005a03", "Tower of Cards|UID 0x10005a03"};
    // The list name comes first, and an installer's name is reported only when that fails: "card
    // tower" gives no matched text for Card Tower but does for Tower of Cards. Among the
    // installer's names the first that matches is taken, so "art" reports the French name, since
    // "cartes" comes before "Kartenturm".
    const struct {
        const char* typed;
        Texts found;
    } cases[] = {
        {"tower", {"Card Tower|", "Tower of Cards|"}},  // the list names themselves
        {"card tower", {"Card Tower|", "Tower of Cards|Card Tower"}},
        {"карточная", byRussian},
        {"КАРТОЧНАЯ БАШНЯ", byRussian},
        {"ежик", {"Hedgehog|Ёжик в тумане"}},
        {"ЁЖИК В", {"Hedgehog|Ёжик в тумане"}},
        {"château", byFrench},
        {"CHÂTEAU", byFrench},
        {"teau de", byFrench},
        {"chateau", {}},  // é is a letter of its own, as ё is not
        {"kartenTURM", {"Card Tower|Kartenturm", "Tower of Cards|Kartenturm"}},
        {"art", byFrench},  // the first of the installer's names that matches
        {"πύργος", {"Hedgehog|??????"}},
        {"ΠΎΡΓΟΣ", {"Hedgehog|??????"}},
        {"0x10005a03", byUid},
        {"10005A03", byUid},
        {" 0X10005A03 ", byUid},
        {"0x1000ABCD", {"Hedgehog|UID 0x1000abcd"}},
        {"0x1000abce", {"Hedgehog|UID 0x1000abce"}},  // an archive's second installer
        {"0x10005a0", {}},
        {"10005a", {}},
        {"old", {"Old Chess|"}},
        {"zzz", {}},
        {"ü", {}},
        {"sonic", {"Hedgehog|Sonic Hog"}},  // a control character shows as a blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(found(c.typed), c.found);
    }
    // Programs sharing an installer find the same text for it.
    const std::vector<catalogue::SearchMatch> shared = search.Matches("kartenturm");
    // ASSERT stops the test here if there are fewer hits, before the next line indexes them.
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].matched, shared[1].matched);
    // HitsFor takes Windows-1251, unlike Matches, so the text is converted first; it has to reach
    // the same two programs.
    EXPECT_EQ(test_support::HitsFor(search, base::Utf8ToCp1251("карточная")).size(), 2u);

    // A requisite's UID names the programs of the disc that carry it.
    const auto withUid = [&](uint32_t uid) {
        std::vector<std::string> texts;
        for (const catalogue::SearchMatch& match : search.WithUid(uid))
            texts.push_back(base::Cp1251ToUtf8(match.hit->name) + "|" + base::Cp1251ToUtf8(*match.matched));
        return texts;
    };
    EXPECT_EQ(withUid(0x10005a03), byUid);
    EXPECT_EQ(withUid(0x1000abce), Texts{"Hedgehog|UID 0x1000abce"});
    // A UID that no installer carries gives an empty list, not an error.
    EXPECT_EQ(withUid(0x1000beef), Texts{});
}

}  // namespace
