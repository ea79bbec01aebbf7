// The shelf read into its library: what is kept of each disc, a second run
// that reads no image (the fault shim counts every read below the shelf's
// folder), an image changed between runs read again, the progress, and the
// discs that cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Sha256.h"
#include "catalogue/DiscWalk.h"
#include "checking/DiscCheck.h"
#include "checking/FindingKinds.h"
#include "disc/DiscRoot.h"
#include "shelf/Library.h"
#include "shelf/ReadDisc.h"
#include "shelf/ReadShelf.h"
#include "shelf/ShelfCatalogue.h"
#include "support/DiscRoots.h"
#include "support/faultshim/ShimCounters.h"
#include "TestShelf.h"

namespace {

namespace fs = std::filesystem;
using shelf::DiscKind;
using shelf::ShelfDisc;

// What the shim counted below the shelf's folder (or of changed.iso), after a reset.
faultshim::Counters Counted(const char* glob)
{
    faultshim::Counters counters{};
    EXPECT_TRUE(faultshim::CountersOf(glob, counters)) << "the fault shim is not loaded, or has no rule " << glob;
    return counters;
}

void ResetCounters()
{
    const auto reset = faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset");
    ASSERT_NE(reset, nullptr) << "the fault shim is not loaded";
    reset();
}

shelf::Shelf Read(const test_shelf::TestShelf& made, shelf::Library& library, const shelf::ProgressFn& progress = {})
{
    std::string error;
    std::optional<shelf::Shelf> read = shelf::ReadShelf(made.Shelf(), &library, progress, error);
    EXPECT_TRUE(read.has_value()) << error;
    return read ? std::move(*read) : shelf::Shelf{};
}

const ShelfDisc& DiscNamed(const shelf::Shelf& read, const std::string& name)
{
    for (const ShelfDisc& disc : read.discs) {
        if (fs::path(disc.path).filename() == name)
            return disc;
    }
    throw std::runtime_error("no disc " + name + " on the shelf");
}

const shelf::ShelfProgram& ProgramNamed(const ShelfDisc& disc, const std::string& name)
{
    for (const shelf::ShelfProgram& program : disc.programs) {
        if (program.name == name)
            return program;
    }
    throw std::runtime_error("no program " + name + " on " + disc.path);
}

uint64_t FilesBelow(const fs::path& folder)
{
    uint64_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Every disc of the shelf, each as it is: its kind, label, counts and what
// the checker found; and what the library keeps of it is what was read.
TEST(ShelfTest, TheLibraryKeepsEachDiscAsItWasRead)
{
    const test_shelf::TestShelf made;
    shelf::Library library(made.LibraryFile());
    ASSERT_TRUE(library.Usable()) << library.Problem();
    EXPECT_FALSE(library.Rebuilt());
    const shelf::Shelf read = Read(made, library);
    EXPECT_EQ(read.folder, made.Shelf());
    EXPECT_EQ(read.read, 6u);
    EXPECT_EQ(read.kept, 0u);
    EXPECT_EQ(read.libraryProblem, "");

    const uint64_t sampleFiles = FilesBelow(SAMPLE_DISC_DIR);
    const struct {
        const char* name;
        DiscKind kind;
        const char* label;
        const char* discFolder;
        uint64_t files;
        uint64_t programs;
    } discs[] = {
        {"changed.iso", DiscKind::Iso, "CHANGED", "", sampleFiles, 40},
        {"damaged.iso", DiscKind::Iso, "", "", 0, 0},
        {"other-folder", DiscKind::Folder, "", "", 5, 3},
        {"other.iso", DiscKind::Iso, "OTHER", "", 5, 3},
        {"sample.iso", DiscKind::Iso, "SAMPLE", "", sampleFiles, 40},
        {"zipped.zip", DiscKind::Zip, "", "SampleDisc", sampleFiles, 40},
    };
    ASSERT_EQ(read.discs.size(), std::size(discs));
    for (std::size_t i = 0; i < std::size(discs); ++i) {
        const ShelfDisc& disc = read.discs[i];
        SCOPED_TRACE(disc.path);
        EXPECT_EQ(fs::path(disc.path).filename(), discs[i].name);
        EXPECT_EQ(disc.kind, discs[i].kind);
        EXPECT_EQ(disc.volumeLabel, discs[i].label);
        EXPECT_EQ(disc.discFolder, discs[i].discFolder);
        EXPECT_EQ(disc.fileCount, discs[i].files);
        EXPECT_EQ(disc.programCount, discs[i].programs);
        EXPECT_EQ(disc.programs.size(), discs[i].programs);
        if (disc.kind == DiscKind::Folder) {
            EXPECT_EQ(disc.sha256, "");
        } else {
            const std::string bytes = disc_images::ReadAll(disc.path);
            EXPECT_EQ(disc.fingerprint.size, bytes.size());
            EXPECT_EQ(disc.sha256, base::Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        }
        // What is kept is what was read, to the last program.
        EXPECT_EQ(library.Load(disc.path), disc);
    }

    // The damaged image: listed with its reason.
    EXPECT_EQ(DiscNamed(read, "damaged.iso").error.rfind("the disc image cannot be read: its volume claims", 0), 0u)
        << DiscNamed(read, "damaged.iso").error;
    for (const ShelfDisc& disc : read.discs)
        EXPECT_EQ(disc.error.empty(), disc.path.find("damaged") == std::string::npos) << disc.path;

    // The sample disc's image has the sample disc's findings.
    const disc::DiscRoot folder = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const checking::CheckReport report = checking::CheckDisc(folder, catalogue::WalkDisc(folder), true);
    const ShelfDisc& sample = DiscNamed(read, "sample.iso");
    ASSERT_EQ(sample.problems.size(), report.findings.size());
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        EXPECT_EQ(sample.problems[i].kind, FindingKey(report.findings[i].kind));
        EXPECT_EQ(sample.problems[i].message, report.findings[i].message);
    }
    EXPECT_EQ(sample.Problems(), report.Problems());
    EXPECT_EQ(DiscNamed(read, "zipped.zip").problems, sample.problems);

    // A program as its installer says it.
    const shelf::ShelfProgram& tower = ProgramNamed(sample, "Card Tower");
    EXPECT_EQ(tower.uid, test_shelf::kCardTowerUid);
    EXPECT_EQ(tower.version, "1.15");
    EXPECT_EQ(tower.kind, "epoc-sis");
    EXPECT_EQ(tower.installer, "\\Coll\\cardtower.sis");
    // First in the group's own list, as the tree reads the lists.
    EXPECT_EQ(tower.list, "\\EpocList\\Games .txt");
    EXPECT_EQ(tower.category, (std::vector<std::string>{"EPOC", "Games "}));
    EXPECT_EQ(tower.names, (std::vector<std::pair<std::string, std::string>>{{"en_GB", "Card Tower"},
                                                                             {"ru_RU", "Карточная башня"}}));
    EXPECT_EQ(tower.languages, (std::vector<std::string>{"en_GB", "ru_RU"}));
    EXPECT_EQ(tower.target, "epoc32");
    const std::string sis = disc_images::ReadAll(fs::path(SAMPLE_DISC_DIR) / "Coll" / "cardtower.sis");
    EXPECT_EQ(tower.size, sis.size());
    EXPECT_EQ(tower.sha256, base::Sha256Hex(reinterpret_cast<const uint8_t*>(sis.data()), sis.size()));
    EXPECT_EQ(ProgramNamed(DiscNamed(read, "changed.iso"), "Card Tower").version, "1.100");
    EXPECT_TRUE(tower.archived.empty());

    // An archive's programs, each by its own names and UID (kept, as above).
    const shelf::ShelfProgram& tiles = ProgramNamed(sample, "Mahjong Tiles");
    EXPECT_EQ(tiles.kind, "archive");
    EXPECT_EQ(tiles.archived, (std::vector<shelf::ShelfArchived>{
                                  {{{"en_GB", "Mahjong Tiles"}, {"ru_RU", "Маджонг"}}, 0x1000B487},
                                  {{{"en_GB", "Mahjong Tile Sets"}, {"ru_RU", "Наборы фишек"}}, 0x1000B598}}));

    // The other disc's two installers of one UID: one note on the disc.
    const ShelfDisc& other = DiscNamed(read, "other.iso");
    ASSERT_EQ(other.problems.size(), 1u);
    EXPECT_EQ(other.problems[0].kind, "shared-uid");
    EXPECT_TRUE(other.problems[0].note);
    EXPECT_EQ(other.problems[0].message,
              "UID 0x10beef00 is shared by 2 installers: \\Coll\\tide.sis, \\Coll\\moon.sis");
}

// A shelf read before opens from the library: not a byte of any image or
// disc folder is read again, and it is the same shelf.
TEST(ShelfTest, ASecondRunReadsNoImage)
{
    const test_shelf::TestShelf made;
    ResetCounters();
    shelf::Library library(made.LibraryFile());
    const shelf::Shelf first = Read(made, library);
    EXPECT_GT(Counted(SHELF_READS).reads, 0) << "the first run reads every disc";
    EXPECT_GT(Counted(SHELF_READS).bytes, static_cast<long long>(fs::file_size(made.Shelf() / "sample.iso")));

    ResetCounters();
    shelf::Library again(made.LibraryFile());
    const shelf::Shelf second = Read(made, again);
    EXPECT_EQ(Counted(SHELF_READS).reads, 0);
    EXPECT_EQ(Counted(SHELF_READS).bytes, 0);
    EXPECT_EQ(second.read, 0u);
    EXPECT_EQ(second.kept, 6u);
    EXPECT_EQ(second.discs, first.discs);
}

// An image changed between runs is read again, and it alone; so is one
// whose bytes are the same but whose times moved (the rule trusts size and
// times, and hashes only what they say changed); one gone is forgotten.
TEST(ShelfTest, AnImageChangedBetweenRunsIsReadAgain)
{
    const test_shelf::TestShelf made;
    shelf::Library library(made.LibraryFile());
    const shelf::Shelf first = Read(made, library);
    const std::string before = DiscNamed(first, "changed.iso").sha256;

    made.ChangeImage(120);
    ResetCounters();
    const shelf::Shelf second = Read(made, library);
    EXPECT_EQ(second.read, 1u);
    EXPECT_EQ(second.kept, 5u);
    const faultshim::Counters all = Counted(SHELF_READS);
    EXPECT_GT(all.reads, 0);
    EXPECT_EQ(all.reads, Counted(CHANGED_IMAGE_READS).reads) << "an unchanged image was read";
    const ShelfDisc& changed = DiscNamed(second, "changed.iso");
    EXPECT_NE(changed.sha256, before);
    EXPECT_EQ(ProgramNamed(changed, "Card Tower").version, "1.120");
    EXPECT_EQ(library.Load(changed.path), changed);

    // The same bytes with new times.
    const fs::path image = made.Shelf() / "changed.iso";
    fs::last_write_time(image, fs::last_write_time(image) + std::chrono::seconds(5));
    ResetCounters();
    const shelf::Shelf touched = Read(made, library);
    EXPECT_EQ(touched.read, 1u);
    EXPECT_EQ(Counted(SHELF_READS).reads, Counted(CHANGED_IMAGE_READS).reads);
    EXPECT_EQ(DiscNamed(touched, "changed.iso").sha256, changed.sha256);

    // Gone from the shelf, gone from the library.
    fs::remove(made.Shelf() / "zipped.zip");
    const shelf::Shelf fewer = Read(made, library);
    EXPECT_EQ(fewer.discs.size(), 5u);
    EXPECT_EQ(fewer.read, 0u);
    // Five discs, and notes.txt kept as no disc.
    const std::map<std::string, shelf::Library::Kept> kept = library.KeptBelow(made.Shelf());
    EXPECT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept.at((made.Shelf() / "notes.txt").string()).kind, DiscKind::None);
    EXPECT_EQ(library.Load((made.Shelf() / "zipped.zip").string()), std::nullopt);
}

// A disc folder changed below its top is read again too.
TEST(ShelfTest, ADiscFolderChangedInsideIsReadAgain)
{
    const test_shelf::TestShelf made;
    shelf::Library library(made.LibraryFile());
    Read(made, library);
    test_shelf::Write(made.Shelf() / "more" / "other-folder" / "Coll" / "tide.sis",
                      test_shelf::Installer(test_shelf::kTidesUid, {"Tide Table"}, 1, 11, 0x32));
    const shelf::Shelf second = Read(made, library);
    EXPECT_EQ(second.read, 1u);
    EXPECT_EQ(ProgramNamed(DiscNamed(second, "other-folder"), "Tide Table").version, "1.11");
    EXPECT_EQ(ProgramNamed(DiscNamed(second, "other.iso"), "Tide Table").version, "1.09");
}

// The reading says how far it is: every disc done once, in the end all.
TEST(ShelfTest, ProgressCountsEveryDisc)
{
    const test_shelf::TestShelf made;
    shelf::Library library(made.LibraryFile());
    std::vector<shelf::ShelfProgress> seen;
    Read(made, library, [&](const shelf::ShelfProgress& progress) { seen.push_back(progress); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().done, 0u);
    EXPECT_EQ(seen.back().done, 6u);
    EXPECT_EQ(seen.back().current, "");
    std::set<std::string> current;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].total, 6u);
        if (i > 0) {
            EXPECT_GE(seen[i].done, seen[i - 1].done);
        }
        if (!seen[i].current.empty())
            current.insert(fs::path(seen[i].current).filename().string());
    }
    // Each disc started is named while it is read.
    EXPECT_EQ(current, (std::set<std::string>{"changed.iso", "damaged.iso", "other-folder", "other.iso", "sample.iso",
                                              "zipped.zip"}));

    // Again: all done at once from the library.
    seen.clear();
    Read(made, library, [&](const shelf::ShelfProgress& progress) { seen.push_back(progress); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].done, 6u);
    EXPECT_EQ(seen[0].total, 6u);
}

// A shelf folder that cannot be read is an error of its own; a shelf
// without a library (none could be made) is read whole.
TEST(ShelfTest, AShelfThatCannotBeListedAndOneWithoutALibrary)
{
    const test_shelf::TestShelf made;
    std::string error;
    EXPECT_EQ(shelf::ReadShelf(made.Base() / "missing", nullptr, {}, error), std::nullopt);
    EXPECT_NE(error, "");
    error.clear();
    EXPECT_EQ(shelf::ReadShelf(made.Shelf() / "notes.txt", nullptr, {}, error), std::nullopt);
    EXPECT_NE(error, "");

    std::ostringstream out, err;
    EXPECT_EQ(shelf::RunShelfCatalogue(made.Base() / "missing", made.LibraryFile(), out, err), 2);
    EXPECT_EQ(out.str().rfind("{\n  \"shelf\": \"" + (made.Base() / "missing").string() + "\",\n  \"error\": ", 0), 0u)
        << out.str();

    error.clear();
    const std::optional<shelf::Shelf> whole = shelf::ReadShelf(made.Shelf(), nullptr, {}, error);
    ASSERT_TRUE(whole.has_value()) << error;
    EXPECT_EQ(whole->read, 6u);
}

// A shelf folder that is a disc folder itself is that disc, kept as any.
TEST(ShelfTest, AShelfThatIsADiscIsThatDisc)
{
    const test_shelf::TestShelf made;
    const fs::path folder = made.Shelf() / "more" / "other-folder";
    shelf::Library library(made.LibraryFile());
    std::string error;
    const std::optional<shelf::Shelf> first = shelf::ReadShelf(folder / ".", &library, {}, error);
    ASSERT_TRUE(first.has_value()) << error;
    ASSERT_EQ(first->discs.size(), 1u);
    EXPECT_EQ(first->discs[0].path, folder.string());
    EXPECT_EQ(first->discs[0].programCount, 3u);
    const std::optional<shelf::Shelf> again = shelf::ReadShelf(folder, &library, {}, error);
    ASSERT_TRUE(again.has_value()) << error;
    EXPECT_EQ(again->kept, 1u);
    EXPECT_EQ(again->discs, first->discs);
}

// Roots given are read each once, in the order given, without the
// library; one that is no disc is listed with its reason.
TEST(ShelfTest, RootsAreReadEachOnceWithoutTheLibrary)
{
    const test_shelf::TestShelf made;
    const fs::path missing = made.Base() / "missing.iso";
    const std::vector<ShelfDisc> discs =
        shelf::ReadRoots({made.Shelf() / "other.iso", made.Shelf() / "more" / ".." / "sample.iso",
                          made.Shelf() / "other.iso", missing, made.Shelf() / "notes.txt", made.Shelf() / "empty"},
                         {});
    ASSERT_EQ(discs.size(), 5u);
    EXPECT_EQ(discs[0].path, (made.Shelf() / "other.iso").string());
    EXPECT_EQ(discs[0].programCount, 3u);
    EXPECT_EQ(discs[1].path, (made.Shelf() / "sample.iso").string());
    EXPECT_EQ(discs[1].volumeLabel, "SAMPLE");
    EXPECT_EQ(discs[2].kind, DiscKind::None);
    EXPECT_EQ(discs[2].error, "no such folder or file");
    EXPECT_EQ(discs[3].kind, DiscKind::None);
    EXPECT_EQ(discs[3].error, "not a folder or a disc image");
    EXPECT_EQ(discs[4].kind, DiscKind::Folder);
    EXPECT_EQ(discs[4].error, "no disc there: it holds no Coll folder");
    EXPECT_FALSE(fs::exists(made.LibraryFile()));
}

}  // namespace
