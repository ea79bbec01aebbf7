// The shelf's one catalogue: each program once, by UID or else by its
// installer's checksum, its names from every language, its releases newest
// first with where each is, and a UID whose programs share no name kept
// apart with a note.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/HexText.h"
#include "shelf/ShelfCatalogue.h"
#include "shelf/Versions.h"
#include "TestShelf.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Written {
    int exitCode = -1;
    Json json;
    std::string text;
};

Written ShelfCatalogue(const test_shelf::TestShelf& made)
{
    std::ostringstream out, err;
    Written written;
    written.exitCode = shelf::RunShelfCatalogue(made.Shelf(), made.LibraryFile(), out, err);
    written.text = out.str();
    written.json = Json::parse(written.text, nullptr, false);
    EXPECT_FALSE(written.json.is_discarded()) << written.text;
    EXPECT_EQ(err.str(), "");
    return written;
}

// A release as the table names it: its version and the discs it is on.
using Releases = std::vector<std::pair<std::string, std::set<std::string>>>;

Releases ReleasesOf(const Json& program)
{
    Releases releases;
    for (const Json& release : program["releases"]) {
        std::set<std::string> discs;
        for (const Json& place : release["places"])
            discs.insert(fs::path(place["disc"].get<std::string>()).filename().string());
        releases.emplace_back(release["version"].is_null() ? "" : release["version"].get<std::string>(), discs);
    }
    return releases;
}

const std::set<std::string> kSampleDiscs = {"changed.iso", "sample.iso", "zipped.zip"};
const std::set<std::string> kOtherDiscs = {"other-folder", "other.iso"};

TEST(ShelfCatalogueTest, ProgramsAreGroupedAsTheTableSays)
{
    const test_shelf::TestShelf made;
    const Written written = ShelfCatalogue(made);
    const Json& top = written.json;
    EXPECT_EQ(written.exitCode, 1);  // the sample disc's problems, and the damaged image
    EXPECT_EQ(top["shelf"], made.Shelf().string());
    EXPECT_EQ(top["discCount"], 6);
    // The sample disc's 31 files a list opens (Card Tower in two releases)
    // and the other disc's three, Star Map apart from Card Tower.
    EXPECT_EQ(top["programCount"], 34);
    EXPECT_EQ(top["releaseCount"], 35);
    EXPECT_EQ(top["programs"].size(), 34u);
    // The sample disc's four notes on each of its three copies; the other
    // disc's shared UID, on the image and the folder.
    EXPECT_EQ(top["noteCount"], 14);

    std::map<std::string, Json> byKey;
    for (const Json& program : top["programs"])
        EXPECT_TRUE(byKey.emplace(program["key"].get<std::string>(), program).second) << program["key"];

    const struct {
        const char* key;
        Json names;
        Releases releases;
        bool keptApart;
    } table[] = {
        // 1.100 after 1.15 as numbers; the changed disc alone has it.
        {"uid:0x1000a5c2#1",
         {{"en_GB", {"Card Tower"}}, {"ru_RU", {"Карточная башня"}}},
         {{"1.100", {"changed.iso"}}, {"1.15", {"sample.iso", "zipped.zip"}}},
         true},
        {"uid:0x1000a5c2#2", {{"en_GB", {"Star Map"}}, {"ru_RU", {"Звёздная карта"}}}, {{"2.00", kOtherDiscs}}, true},
        {"uid:0x10beef00#1", {{"en_GB", {"Tide Table"}}}, {{"1.09", kOtherDiscs}}, true},
        {"uid:0x10beef00#2", {{"en_GB", {"Moon Phase"}}}, {{"1.10", kOtherDiscs}}, true},
        {"uid:0x1000a1f0",
         {{"en_GB", {"Space Dash"}}, {"ru_RU", {"Космический рывок"}}},
         {{"1.02", kSampleDiscs}},
         false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(byKey.count(row.key)) << written.text.substr(0, 4000);
        const Json& program = byKey[row.key];
        EXPECT_EQ(program["names"], row.names);
        EXPECT_EQ(ReleasesOf(program), row.releases);
        if (row.keptApart) {
            ASSERT_EQ(program["notes"].size(), 1u);
            EXPECT_NE(program["notes"][0].get<std::string>().find("kept apart"), std::string::npos);
        } else {
            EXPECT_TRUE(program["notes"].empty());
        }
    }
    EXPECT_EQ(byKey["uid:0x1000a5c2#2"]["notes"][0],
              "UID 0x1000a5c2 is also that of 1 other program whose names are none of this one's: kept apart");

    // A place says where a release is.
    const Json& star = byKey["uid:0x1000a5c2#2"]["releases"][0];
    EXPECT_EQ(star["size"], fs::file_size(made.Shelf() / "more" / "other-folder" / "Coll" / "starmap.sis"));
    EXPECT_EQ(star["kind"], "epoc-sis");
    const Json& place = star["places"][0];
    EXPECT_EQ(place["disc"], (made.Shelf() / "more" / "other-folder").string());
    EXPECT_EQ(place["platform"], 1);
    EXPECT_EQ(place["list"], "\\EpocList\\Maps.txt");
    EXPECT_EQ(place["line"], 1);
    EXPECT_EQ(place["name"], "Star Map");
    EXPECT_EQ(place["installer"], "\\Coll\\starmap.sis");
    EXPECT_EQ(place["category"].back(), "Maps");

    // Every other program is one of the sample disc's: one release, on its three discs.
    std::size_t ofNoUid = 0;
    bool uidsDone = false;
    for (const Json& program : top["programs"]) {
        const std::string key = program["key"];
        // Those of a UID first, in its order; then those of none.
        if (program["uid"].is_null()) {
            uidsDone = true;
            ++ofNoUid;
            EXPECT_EQ(key.rfind("sha256:", 0), 0u);
            EXPECT_EQ(key.substr(7), program["releases"][0]["sha256"]);
        } else {
            EXPECT_FALSE(uidsDone) << key;
        }
        if (key.find("0x1000a5c2") != std::string::npos || key.find("0x10beef00") != std::string::npos)
            continue;
        EXPECT_EQ(ReleasesOf(program).size(), 1u) << key;
        EXPECT_EQ(ReleasesOf(program)[0].second, kSampleDiscs) << key;
    }
    EXPECT_GT(ofNoUid, 0u);  // the sample disc's SIBO programs and placeholders

    // The discs, in the order of their paths, each with what was found.
    std::vector<std::string> discs;
    for (const Json& disc : top["discs"])
        discs.push_back(fs::path(disc["path"].get<std::string>()).filename().string());
    EXPECT_EQ(discs, (std::vector<std::string>{"changed.iso", "damaged.iso", "other-folder", "other.iso", "sample.iso",
                                               "zipped.zip"}));
    const Json& damaged = top["discs"][1];
    EXPECT_EQ(damaged["kind"], "iso");
    EXPECT_TRUE(damaged["programCount"].is_null());
    EXPECT_NE(damaged["error"].get<std::string>().find("cannot be read"), std::string::npos);
    const Json& sample = top["discs"][4];
    EXPECT_EQ(sample["volumeLabel"], "SAMPLE");
    EXPECT_EQ(sample["programCount"], 40);
    EXPECT_EQ(sample["sha256"].get<std::string>().size(), 64u);
    EXPECT_TRUE(sample["error"].is_null());
    EXPECT_EQ(top["discs"][5]["discFolder"], "SampleDisc");

    // The same shelf again, from the library, gives the same document.
    EXPECT_EQ(ShelfCatalogue(made).text, written.text);
}

TEST(ShelfCatalogueTest, SeveralRootsAreOneDocumentWithoutAShelf)
{
    const test_shelf::TestShelf made;
    std::ostringstream out;
    EXPECT_EQ(shelf::RunRootsCatalogue({made.Shelf() / "other.iso", made.Shelf() / "more" / "other-folder"}, out), 0)
        << "notes alone";
    const Json top = Json::parse(out.str());
    EXPECT_TRUE(top["shelf"].is_null());
    ASSERT_EQ(top["discs"].size(), 2u);
    EXPECT_EQ(top["discs"][0]["path"], (made.Shelf() / "other.iso").string());
    EXPECT_EQ(top["programCount"], 3);
    EXPECT_EQ(top["releaseCount"], 3);
    EXPECT_FALSE(fs::exists(made.LibraryFile()));

    std::ostringstream withMissing;
    EXPECT_EQ(shelf::RunRootsCatalogue({made.Shelf() / "other.iso", made.Base() / "missing"}, withMissing), 1);
    const Json second = Json::parse(withMissing.str());
    EXPECT_TRUE(second["discs"][1]["kind"].is_null());
    EXPECT_EQ(second["discs"][1]["error"], "no such folder or file");
    EXPECT_EQ(second["problems"], 1);
}

// Thousands of programs of one UID whose names differ are each a program
// of their own, with one short note each; those that share a name are one.
TEST(ShelfCatalogueTest, ThousandsOfOneUidAreKeptApartEachWithOneNote)
{
    constexpr int kPrograms = 20000;
    constexpr int kRenamed = 5;  // the last ones named as the first: its releases
    std::vector<shelf::ShelfDisc> discs(1);
    discs[0].path = "/shelf/one.iso";
    discs[0].kind = shelf::DiscKind::Iso;
    for (int i = 0; i < kPrograms; ++i) {
        shelf::ShelfProgram program;
        program.platform = 1;
        program.category = {"EPOC"};
        program.list = "\\EpocList\\Games .txt";
        program.line = 2 * i + 1;
        const bool renamed = i >= kPrograms - kRenamed;
        program.name = renamed ? "Tile 0" : "Tile " + std::to_string(i);
        program.kind = "epoc-sis";
        program.sha256 = std::string(56, 'a') + base::HexText(static_cast<uint32_t>(i), 8).substr(2);
        program.names = {{"en_GB", renamed ? "TILE 0 " : program.name}};  // letter case and blanks aside
        program.uid = 0x10ABCDEF;
        program.version = "1." + std::to_string(i % 100);
        discs[0].programs.push_back(std::move(program));
    }
    const shelf::ShelfReleases grouped = shelf::GroupReleases(discs);
    EXPECT_EQ(grouped.releases.size(), static_cast<std::size_t>(kPrograms));
    ASSERT_EQ(grouped.programs.size(), static_cast<std::size_t>(kPrograms - kRenamed));
    const shelf::ProgramGroup& first = grouped.programs[0];
    EXPECT_EQ(first.key, "uid:0x10abcdef#1");
    // Tile 0 (1.0) and the renamed 19995..19999 (1.95..1.99), newest first.
    std::vector<std::string> versions;
    for (std::size_t r : first.releases)
        versions.push_back(grouped.releases[r].first->version);
    EXPECT_EQ(versions, (std::vector<std::string>{"1.99", "1.98", "1.97", "1.96", "1.95", "1.0"}));
    for (const shelf::ProgramGroup& group : grouped.programs) {
        ASSERT_EQ(group.notes.size(), 1u);
        EXPECT_LT(group.notes[0].size(), 120u) << group.notes[0];
    }
    EXPECT_EQ(grouped.programs.back().key, "uid:0x10abcdef#" + std::to_string(kPrograms - kRenamed));
}

TEST(ShelfCatalogueTest, VersionsCompareAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.10", "1.9", 1},    {"1.9", "1.10", -1},   {"10.03", "10.3", 0}, {"1.100", "1.15", 1},
        {"2.00", "10.00", -1}, {"1.2.1", "1.2", 1},   {"1.2", "1.2b", -1},  {"1.2a", "1.2b", -1},
        {"", "0.01", -1},      {"", "", 0},           {"3", "3.0", -1},     {"99999999999999999999.1", "2.1", 1},
        {"1.02", "1.02", 0},   {"v1.5", "v1.40", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        const int order = shelf::CompareVersions(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int back = shelf::CompareVersions(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.order);
    }
}

}  // namespace
