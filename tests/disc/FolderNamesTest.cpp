#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "disc/FolderNames.h"

namespace fs = std::filesystem;

namespace {

using Kind = disc::DiscFiles::Kind;

std::shared_ptr<const disc::FolderNames> NamesOf(const std::vector<std::string>& hostNames)
{
    std::vector<disc::FolderNames::Listed> entries;
    for (const std::string& name : hostNames)
        entries.push_back({name, Kind::RegularFile});
    return std::make_shared<const disc::FolderNames>("/disc/Coll", std::move(entries));
}

struct MatchCase {
    const char* what;
    std::vector<std::string> hostNames;  // UTF-8, in the listing's order
    std::string discName;                // Windows-1251
    std::optional<std::string> meant;    // the host name it means
};

const MatchCase kMatchCases[] = {
    {"exact", {"data.txt"}, "data.txt", "data.txt"},
    {"upper Latin", {"data.txt"}, "DATA.TXT", "data.txt"},
    {"exact before one differing in case, listed first", {"Data.txt", "data.txt"}, "data.txt", "data.txt"},
    {"exact before one differing in case, listed last", {"data.txt", "Data.txt"}, "Data.txt", "Data.txt"},
    {"the first in name order, whatever the listing's", {"data.TXT", "Data.txt", "DATA.TXT"}, "data.txt", "DATA.TXT"},
    {"upper Cyrillic against a lower host name",
     {"программа.txt"},
     "\xCF\xD0\xCE\xC3\xD0\xC0\xCC\xCC\xC0.txt",
     "программа.txt"},
    {"Cyrillic, the first in name order",
     {"Программа", "ПРОГРАММА"},
     "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0",
     "ПРОГРАММА"},
    {"Yo outside the main block", {"ёж"}, "\xA8\xC6", "ёж"},
    {"Ukrainian letters", {"ґії"}, "\xA5\xB2\xAF", "ґії"},
    {"another Cyrillic letter", {"щ"}, "\xD8", std::nullopt},
    {"a trailing blank is significant", {"Games .txt"}, "games.txt", std::nullopt},
    {"a name the code page cannot spell is never meant", {"a\u2603"}, "A?", std::nullopt},
    {"a spellable name beside an unspellable one folding alike", {"b\u2603", "B?"}, "b?", "B?"},
    {"a host name in Windows-1251 bytes (no UTF-8) is never meant", {"\xC8gra"}, "\xC8gra", std::nullopt},
    {"nor by its lower case", {"\xC8gra"}, "\xE8GRA", std::nullopt},
    {"an empty folder", {}, "data.txt", std::nullopt},
};

TEST(FolderNamesTest, ADiscNameMeansTheExactEntryElseTheFirstDifferingInCase)
{
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const disc::FolderNames> names = NamesOf(c.hostNames);
        const std::optional<std::size_t> entry = names->Match(c.discName);
        ASSERT_EQ(entry.has_value(), c.meant.has_value());
        if (entry) {
            EXPECT_EQ(names->Name(*entry), *c.meant);
        }
        // Asked again, after the folded names were made.
        EXPECT_EQ(names->Match(c.discName), entry);
    }
}

TEST(FolderNamesTest, HostNamesAreFoundExactlyOnly)
{
    const std::shared_ptr<const disc::FolderNames> names = NamesOf({"Data.txt", "\xC8gra"});
    ASSERT_TRUE(names->Find("Data.txt"));
    EXPECT_EQ(names->Name(*names->Find("Data.txt")), "Data.txt");
    EXPECT_TRUE(names->Find("\xC8gra"));
    EXPECT_FALSE(names->Find("data.txt"));
    EXPECT_FALSE(names->Find(""));
}

// The listing tells most kinds; one it cannot tell (a link) is asked once,
// and until then the entry may be a folder.
TEST(FolderNamesTest, AKindTheListingCannotTellIsAskedOnce)
{
    std::vector<fs::path> asked;
    const disc::FolderNames names("/disc/Coll",
                                  {{"Series3", Kind::Directory},
                                   {"a.sis", Kind::RegularFile},
                                   {"pipe", Kind::Other},
                                   {"link.sis", std::nullopt},
                                   {"gone.sis", std::nullopt}},
                                  [&asked](const fs::path& path) {
                                      asked.push_back(path);
                                      return path.filename() == "gone.sis" ? Kind::Missing : Kind::RegularFile;
                                  });
    EXPECT_TRUE(names.MayBeFolder(0));
    EXPECT_FALSE(names.MayBeFolder(1));
    EXPECT_FALSE(names.MayBeFolder(2));
    EXPECT_TRUE(names.MayBeFolder(3));
    EXPECT_EQ(names.KindOf(0), Kind::Directory);
    EXPECT_EQ(names.KindOf(1), Kind::RegularFile);
    EXPECT_EQ(names.KindOf(2), Kind::Other);
    EXPECT_TRUE(asked.empty());

    EXPECT_EQ(names.KindOf(3), Kind::RegularFile);
    EXPECT_EQ(names.KindOf(3), Kind::RegularFile);
    EXPECT_FALSE(names.MayBeFolder(3));
    EXPECT_EQ(asked, std::vector<fs::path>{"/disc/Coll/link.sis"});

    std::vector<disc::DiscFiles::Entry> entries;
    names.AppendTo(entries);
    ASSERT_EQ(entries.size(), 5u);
    const Kind kinds[] = {Kind::Directory, Kind::RegularFile, Kind::Other, Kind::RegularFile, Kind::Missing};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, names.Name(i));
        EXPECT_EQ(entries[i].kind, kinds[i]) << entries[i].name;
    }
    EXPECT_EQ(asked.size(), 2u);
}

TEST(FolderNamesTest, TheCacheListsEachFolderOnceUntilItForgets)
{
    const disc::FolderNamesCache cache;
    int listings = 0;
    const auto list = [&](std::vector<std::string> hostNames) {
        return [&listings, hostNames] {
            ++listings;
            return NamesOf(hostNames);
        };
    };
    const auto unlistable = [&listings] {
        ++listings;
        return std::shared_ptr<const disc::FolderNames>();
    };
    const std::shared_ptr<const disc::FolderNames> coll = cache.Get("/disc/Coll", list({"a.sis"}));
    EXPECT_EQ(cache.Get("/disc/Coll", list({"other"})), coll);
    EXPECT_EQ(cache.Get("/disc/locked", unlistable), nullptr);
    EXPECT_EQ(cache.Get("/disc/locked", unlistable), nullptr);
    EXPECT_EQ(listings, 2);

    cache.Forget();
    const std::shared_ptr<const disc::FolderNames> again = cache.Get("/disc/Coll", list({"b.sis"}));
    EXPECT_NE(again, coll);
    EXPECT_EQ(again->Name(0), "b.sis");
    EXPECT_EQ(cache.Get("/disc/locked", unlistable), nullptr);
    EXPECT_EQ(listings, 4);
}

// What a cache keeps is bounded: a folder that would take it beyond its
// bound starts it afresh.
TEST(FolderNamesTest, TheCacheStartsAfreshBeyondItsBound)
{
    const disc::FolderNamesCache cache(8);  // entries, a folder counting one more
    std::vector<std::string> asked;
    const auto list = [&asked](const std::string& key, std::size_t count) {
        return [&asked, key, count] {
            asked.push_back(key);
            return NamesOf(std::vector<std::string>(count, key));
        };
    };
    cache.Get("a", list("a", 3));  // 4 kept
    cache.Get("b", list("b", 3));  // 8 kept
    cache.Get("a", list("a", 3));
    cache.Get("b", list("b", 3));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
    cache.Get("c", list("c", 2));  // 11: starts afresh, keeping c alone
    cache.Get("c", list("c", 2));
    cache.Get("a", list("a", 3));  // 7
    cache.Get("b", list("b", 3));  // 11: afresh again
    cache.Get("b", list("b", 3));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c", "a", "b"}));
}

// The search index is built on a worker thread while the window reads the
// same disc: every question may come from several threads at once.
TEST(FolderNamesTest, ManyThreadsAskAtOnce)
{
    std::atomic<int> asked{0};
    const disc::FolderNamesCache cache;
    std::vector<std::string> hostNames;
    for (int i = 0; i < 2000; ++i)
        hostNames.push_back("File" + std::to_string(i) + ".sis");
    const auto list = [&] {
        std::vector<disc::FolderNames::Listed> entries;
        for (const std::string& name : hostNames)
            entries.push_back({name, std::nullopt});
        return std::make_shared<const disc::FolderNames>("/disc/Coll", std::move(entries), [&asked](const fs::path&) {
            ++asked;
            return Kind::RegularFile;
        });
    };
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::shared_ptr<const disc::FolderNames> names = cache.Get("/disc/Coll", list);
                const int at = (i + t * 250) % 2000;
                const std::optional<std::size_t> entry = names->Match("file" + std::to_string(at) + ".SIS");
                if (!entry || names->Name(*entry) != hostNames[at] || names->KindOf(*entry) != Kind::RegularFile)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // Two threads may ask for one entry at once; never more often than there are threads.
    EXPECT_GE(asked, 2000);
    EXPECT_LE(asked, 8 * 2000);
}

}  // namespace
