// The shelf's library when its file is not what it should be: damaged, no
// database at all, another version's or another program's database, or
// nothing that can be opened. Each is made anew (or done without), never a
// crash, and the shelf is read as if for the first time.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shelf/Library.h"
#include "shelf/ReadShelf.h"
#include "TestShelf.h"

namespace {

namespace fs = std::filesystem;

void Sql(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

shelf::Shelf Read(const test_shelf::TestShelf& made, shelf::Library& library)
{
    std::string error;
    std::optional<shelf::Shelf> read = shelf::ReadShelf(made.Shelf(), &library, {}, error);
    EXPECT_TRUE(read.has_value()) << error;
    return read ? std::move(*read) : shelf::Shelf{};
}

// Damage done to a library that held the shelf, and whether it shows at
// once (the file is no library: made anew when opened) or only when a disc
// is read from it.
TEST(LibraryTest, ADamagedOrForeignLibraryIsMadeAnew)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> damage;
        bool seenOnOpening;
    } cases[] = {
        {"text, no database", [](const fs::path& file) { test_shelf::Write(file, "not a database at all\n"); }, true},
        {"an empty file", [](const fs::path& file) { test_shelf::Write(file, ""); }, false},
        {"another version's", [](const fs::path& file) { Sql(file, "PRAGMA user_version = 99"); }, true},
        {"another program's database",
         [](const fs::path& file) {
             fs::remove(file);
             Sql(file, "CREATE TABLE discs (path TEXT); INSERT INTO discs VALUES ('x')");
         },
         true},
        {"a layout with a table gone", [](const fs::path& file) { Sql(file, "DROP TABLE programs"); }, true},
        {"a layout with a column more",
         [](const fs::path& file) { Sql(file, "ALTER TABLE programs ADD COLUMN colour TEXT"); }, true},
        {"pages overwritten in the middle",
         [](const fs::path& file) {
             std::string bytes = disc_images::ReadAll(file);
             ASSERT_GT(bytes.size(), 3u * 4096);
             for (std::size_t at = 4096; at < bytes.size() - 4096; at += 2)
                 bytes[at] = static_cast<char>(at * 7);
             test_shelf::Write(file, bytes);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test_shelf::TestShelf made;
        shelf::Shelf first;
        {
            shelf::Library library(made.LibraryFile());
            first = Read(made, library);
        }
        c.damage(made.LibraryFile());

        shelf::Library library(made.LibraryFile());
        ASSERT_TRUE(library.Usable()) << library.Problem();
        if (c.seenOnOpening) {
            EXPECT_TRUE(library.Rebuilt());
        }
        const shelf::Shelf again = Read(made, library);
        // Whatever could not be taken from it is read again, and the shelf
        // is the shelf.
        EXPECT_EQ(again.discs, first.discs);
        EXPECT_EQ(again.read + again.kept, 6u);
        if (c.seenOnOpening || library.Rebuilt()) {
            EXPECT_TRUE(again.libraryRebuilt);
        }
        EXPECT_EQ(again.libraryProblem, "");

        // And kept again: a third run reads nothing.
        shelf::Library third(made.LibraryFile());
        EXPECT_FALSE(third.Rebuilt());
        const shelf::Shelf kept = Read(made, third);
        EXPECT_EQ(kept.read, 0u);
        EXPECT_EQ(kept.discs, first.discs);
    }
}

// A library that cannot be made (its folder is a file; it is a folder
// itself) keeps nothing and says why; the shelf is read whole each time.
TEST(LibraryTest, ALibraryThatCannotBeMadeKeepsNothing)
{
    const test_shelf::TestShelf made;
    test_shelf::Write(made.Base() / "cache-file", "a file where the folder would be");
    fs::create_directories(made.Base() / "library-folder");
    for (const fs::path& file : {made.Base() / "cache-file" / "shelf.sqlite", made.Base() / "library-folder"}) {
        SCOPED_TRACE(file.string());
        shelf::Library library(file);
        EXPECT_FALSE(library.Usable());
        EXPECT_NE(library.Problem(), "");
        for (int run = 0; run < 2; ++run) {
            const shelf::Shelf read = Read(made, library);
            EXPECT_EQ(read.read, 6u);
            EXPECT_EQ(read.discs.size(), 6u);
            EXPECT_NE(read.libraryProblem, "");
        }
    }
    EXPECT_TRUE(fs::is_directory(made.Base() / "library-folder"));
}

}  // namespace
