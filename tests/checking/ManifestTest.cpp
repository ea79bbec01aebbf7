// A disc's manifest: its sha256sum lines against what GNU sha256sum prints
// and its MD5s against md5sum, on the files of a disc folder and of its ISO
// image and ZIP archive (the same files); its DAT read back by another XML
// parser (Python's) that hashes the files itself; both formats read back;
// and the comparison with a file removed, added and changed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/Manifest.h"
#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/TempDisc.h"

namespace {

namespace fs = std::filesystem;

using checking::Manifest;
using checking::ManifestDifference;
using checking::ManifestEntry;

// Runs a program found on PATH with its arguments as they are (no shell),
// in `dir`; its exit status, with its standard output in `output`.
int RunTool(std::vector<std::string> args, const fs::path& dir, std::string& output)
{
    // The pointers lead into the strings of args, which is this function's own copy and outlives
    // the spawn. The loop takes references because a copied string would be gone before its
    // pointer is used. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // mkstemp overwrites the six X's in this array with the name it chose, so from then on pattern
    // is the real path. The descriptor is closed at once, because the child opens the file by that
    // name itself.
    char pattern[] = "/tmp/manifest-output-XXXXXX";
    const int fd = ::mkstemp(pattern);
    // Nothing has been spawned yet, and output is left as the caller passed it.
    if (fd < 0)
        return -1;
    ::close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they are added: it changes folder, then opens
    // the file. The file's path is absolute, so the change of folder does not affect it.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Standard output alone is redirected; what the tool writes to standard error goes where the
    // test's own does.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, pattern, O_WRONLY | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawnp returns an error number and not -1, so 0 is the one value that means a child
    // was started. Passing environ gives the tool the test's own environment.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait is skipped when nothing was spawned: pid would still be 0, and waitpid would then
    // wait for whichever child of the process group ended first.
    const bool waited = spawned == 0 && waitpid(pid, &status, 0) == pid;
    // Read after the wait, when the tool has finished writing.
    output = disc_images::ReadAll(pattern);
    ::unlink(pattern);
    // A tool ended by a signal has no exit status and gives -1, as does a failed spawn. Exit
    // statuses run from 0 to 255, so -1 cannot be mistaken for one.
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A GNU checksum tool's output for the manifest's files, named as the
// manifest names them, run in the disc's top.
std::string ToolOutput(const std::string& tool, const fs::path& top, const Manifest& manifest)
{
    // The "--" ends the options, so a file name that begins with a hyphen is still taken as a
    // name. The manifest must hold at least one file, since without names the checksum tools read
    // standard input.
    std::vector<std::string> args = {tool, "--"};
    for (const ManifestEntry& file : manifest.files)
        args.push_back(file.path);
    std::string output;
    // A failure is recorded but the function still returns what was printed, so the caller's
    // comparison shows how far the tool came.
    EXPECT_EQ(RunTool(args, top, output), 0) << tool;
    return output;
}

// A few files of a disc, in folders, with names of several alphabets, one
// empty, one over the digests' piece size.
class ManifestTest : public testing::Test {
protected:
    // Runs before each test of the fixture, so the tests that count files or index into the
    // manifest rely on exactly these seven.
    void SetUp() override
    {
        Put("Coll/data.txt", "Chess\r\nCard Tower\r\n");
        Put("Coll/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/chess.sis", disc_images::Noise(200000));
        Put("Coll/empty.bin", "");
        // This pair tells two orders apart. Compared as whole paths, "Coll/a.txt" comes before
        // "Coll/a/x.txt", because a dot sorts before a slash. Compared name by name within Coll,
        // "a" comes before "a.txt", so the folder's file is first.
        Put("Coll/a/x.txt", "in a folder named as a file's start");
        Put("Coll/a.txt", "after the folder a, whose name comes first");
        Put("EpocList/Card Games.txt", "Card Tower\r\n");
        Put("images/deep/down/pic.bmp", disc_images::Noise(70000).substr(1));
    }

    // Makes the parent folders as needed. Tests call it again later, both to add files and to give
    // an existing one new contents.
    void Put(const std::string& path, const std::string& bytes) const
    {
        const fs::path host = temp_.Root() / path;
        fs::create_directories(host.parent_path());
        disc_images::WriteAll(host, bytes);
    }

    // Opens a folder or an image alike. It returns a value, so it cannot use ASSERT, which needs a
    // void function; after a failed opening it records the reason and falls back to the fixture's
    // own disc so that the test can go on.
    disc::DiscRoot Open(const fs::path& root) const
    {
        disc::DiscOpening opening = disc::DiscRoot::Open(root, temp_.CurrentDir(), disc::DiscNeeds::Disc);
        EXPECT_TRUE(opening.disc) << root << ": " << opening.why;
        return opening.disc ? *opening.disc : temp_.Disc();
    }

    // Each call opens and reads the disc afresh, so a manifest made before a change can be
    // compared with one made after it.
    Manifest Made(const fs::path& root) const { return checking::MakeManifest(Open(root)); }

    // googletest builds a new fixture object for each test, so each has a TempDisc of its own.
    TempDisc temp_;
};

// The manifest's order is kept, so comparing two of these lists checks the order as well as the
// names.
std::vector<std::string> Paths(const Manifest& manifest)
{
    std::vector<std::string> paths;
    for (const ManifestEntry& file : manifest.files)
        paths.push_back(file.path);
    return paths;
}

// Compares the files alone, not the manifest's name or its image, so a folder's manifest can be
// held against an image's.
void ExpectSameFiles(const Manifest& got, const Manifest& expected)
{
    // Equal path lists mean equal lengths, which makes the shared index below valid. A failure
    // here returns from this function only, and the calling test goes on.
    ASSERT_EQ(Paths(got), Paths(expected));
    for (std::size_t i = 0; i < got.files.size(); ++i) {
        SCOPED_TRACE(got.files[i].path);
        EXPECT_EQ(got.files[i].size, expected.files[i].size);
        EXPECT_EQ(got.files[i].crc32, expected.files[i].crc32);
        EXPECT_EQ(got.files[i].md5, expected.files[i].md5);
        EXPECT_EQ(got.files[i].sha1, expected.files[i].sha1);
        EXPECT_EQ(got.files[i].sha256, expected.files[i].sha256);
    }
}

TEST_F(ManifestTest, ListsEveryFileInTheWalksOrder)
{
    const Manifest manifest = Made(temp_.Root());
    EXPECT_EQ(manifest.name, "disc");
    EXPECT_FALSE(manifest.image);
    EXPECT_TRUE(manifest.problems.empty());
    // Each folder's names in byte order, a folder's files where its name comes.
    EXPECT_EQ(Paths(manifest),
              (std::vector<std::string>{"Coll/a/x.txt", "Coll/a.txt", "Coll/data.txt", "Coll/empty.bin",
                                        "Coll/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/chess.sis", "EpocList/Card Games.txt",
                                        "images/deep/down/pic.bmp"}));
    // In the order above, index 1 is Coll/a.txt, whose text is 42 bytes long, and index 3 is the
    // empty file.
    EXPECT_EQ(manifest.files[1].size, 42u);
    EXPECT_EQ(manifest.files[3].size, 0u);
    // The CRC-32 of no bytes is zero, and it is written with all eight digits. The MD5 below is
    // the well-known one of empty input.
    EXPECT_EQ(manifest.files[3].crc32, "00000000");
    EXPECT_EQ(manifest.files[3].md5, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(ManifestTest, LinesAreWhatSha256sumPrintsAndDigestsWhatMd5sumGives)
{
    // Names sha256sum escapes, beside one it leaves as it is.
    Put("Coll/back\\slash.txt", "a");
    Put("Coll/new\nline.txt", "b");
    Put("Coll/carriage\rreturn.txt", "c");
    Put("Coll/bell\x07.txt", "d");
    const Manifest manifest = Made(temp_.Root());
    ASSERT_TRUE(manifest.problems.empty());
    // The whole text is compared, so spacing, escapes and line order must all agree. The tool is
    // given the files in the manifest's order and prints them in that order.
    EXPECT_EQ(checking::ManifestSha256Sum(manifest), ToolOutput("sha256sum", temp_.Root(), manifest));

    // The tools print one line for each file. A line feed in a name is printed as an escape, so
    // reading line by line stays in step with the manifest.
    std::istringstream md5sum(ToolOutput("md5sum", temp_.Root(), manifest));
    std::istringstream sha1sum(ToolOutput("sha1sum", temp_.Root(), manifest));
    for (const ManifestEntry& file : manifest.files) {
        SCOPED_TRACE(file.path);
        std::string md5Line, sha1Line;
        ASSERT_TRUE(std::getline(md5sum, md5Line));
        ASSERT_TRUE(std::getline(sha1sum, sha1Line));
        // An escaped name's line starts with a backslash before the digest.
        const std::size_t at = md5Line.starts_with('\\') ? 1 : 0;
        EXPECT_EQ(md5Line.substr(at, 32), file.md5);
        // Both tools escape the same names, so the offset found in the MD5 line serves here too.
        // An MD5 is 32 hex digits long and a SHA-1 is 40.
        EXPECT_EQ(sha1Line.substr(at, 40), file.sha1);
    }
}

// An image holds the same files as the folder it was made of, one folder
// down in a ZIP made the usual way; its own figures are the image file's.
TEST_F(ManifestTest, AnImageOfTheFolderHasTheSameFilesAndItsOwnFigures)
{
    const Manifest folder = Made(temp_.Root());
    const fs::path iso = temp_.Base() / "disc.iso";
    disc_images::MakeIso(temp_.Root(), iso);
    const fs::path zip = temp_.Base() / "disc.zip";
    // The entries are written by hand so that each path begins with DISC/. The manifest must take
    // that folder as the disc's top and leave it out of its paths, or ExpectSameFiles fails below.
    std::vector<disc_images::ZipEntry> entries;
    for (const ManifestEntry& file : folder.files)
        entries.push_back({"DISC/" + file.path, disc_images::ReadAll(temp_.Root() / file.path), 0, false, false});
    disc_images::MakeZip(zip, entries);

    for (const fs::path& image : {iso, zip}) {
        SCOPED_TRACE(image.filename().string());
        const Manifest manifest = Made(image);
        EXPECT_TRUE(manifest.problems.empty());
        ExpectSameFiles(manifest, folder);
        // The unpacked files are the folder's: sha256sum there says the same.
        EXPECT_EQ(checking::ManifestSha256Sum(manifest), "# image: " + manifest.image.value_or(ManifestEntry{}).sha256 +
                                                             "  " + image.filename().string() + "\n" +
                                                             ToolOutput("sha256sum", temp_.Root(), folder));
        // The expected text above uses value_or so that a manifest without an image fails the
        // comparison instead of reading an empty optional. The lines below read the image
        // directly, so it must be there.
        ASSERT_TRUE(manifest.image);
        EXPECT_EQ(manifest.name, image.filename().string());
        EXPECT_EQ(manifest.image->path, image.filename().string());
        EXPECT_EQ(manifest.image->size, fs::file_size(image));
        std::string md5sum;
        // The tool runs in the image's own folder and is given the bare name. Neither name needs
        // escaping, so the digest starts at the line's first character.
        ASSERT_EQ(RunTool({"md5sum", image.filename().string()}, image.parent_path(), md5sum), 0);
        EXPECT_EQ(md5sum.substr(0, 32), manifest.image->md5);
    }
}

// The DAT as another XML parser reads it, each rom's figures checked
// against the file's own bytes, hashed by Python's hashlib and zlib.
constexpr const char* kDatCheck = R"(
import hashlib, sys, zlib
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'datafile', root.tag
games = root.findall('game')
checked = 0
for game, folder in zip(games, sys.argv[2:]):
    for rom in game.findall('rom'):
        data = open(folder + '/' + rom.get('name'), 'rb').read()
        want = {'size': str(len(data)), 'crc': '%08x' % zlib.crc32(data), 'md5': hashlib.md5(data).hexdigest(),
                'sha1': hashlib.sha1(data).hexdigest(), 'sha256': hashlib.sha256(data).hexdigest()}
        for key, value in want.items():
            assert rom.get(key) == value, (rom.get('name'), key, rom.get(key), value)
        checked += 1
print(root.find('header/name').text, [game.get('name') for game in games], checked)
)";

// The script stops with a non-zero status at its first failed assertion, so an exit status of 0
// means that every rom it looked at matched.
TEST_F(ManifestTest, TheDatReadsBackInAnotherXmlParser)
{
    // Names XML must escape, and a line feed and a tab in an attribute.
    Put("Coll/R&D <'q'> \"x\".txt", "escaped");
    // An XML parser turns a plain line feed or tab in an attribute into a space. The name survives
    // only if both are written as character references; otherwise Python would look for a file
    // that is not there.
    Put("Coll/new\nline\tand tab.txt", "kept");
    const fs::path iso = temp_.Base() / "disc.iso";
    disc_images::MakeIso(temp_.Root(), iso);
    const Manifest manifest = Made(iso);
    std::vector<std::string> leftOut;
    const std::string dat = checking::ManifestDat(manifest, &leftOut);
    EXPECT_TRUE(leftOut.empty());
    EXPECT_TRUE(dat.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datafile>\n")) << dat.substr(0, 100);
    const fs::path file = temp_.Base() / "disc.dat";
    disc_images::WriteAll(file, dat);
    std::string said;
    // The script pairs the games with the folders in order: the disc's files are read from the
    // folder the image was made of, and the image itself from the folder that holds disc.iso.
    ASSERT_EQ(RunTool({"python3", "-c", kDatCheck, file.string(), temp_.Root().string(), temp_.Base().string()},
                      temp_.Base(), said),
              0)
        << dat;
    // The count covers the disc's files and the image: seven files from SetUp, two put here and
    // one image give 10. It guards against a script that passes because it found nothing to check.
    EXPECT_EQ(said, "disc.iso ['disc.iso', 'disc.iso (image)'] " + std::to_string(manifest.files.size() + 1) + "\n");
}

TEST_F(ManifestTest, ANameXmlCannotCarryIsLeftOutOfTheDat)
{
    // XML 1.0 has no way to write this control character, not even as a character reference.
    Put("Coll/bell\x07.txt", "d");
    const Manifest manifest = Made(temp_.Root());
    std::vector<std::string> leftOut;
    const std::string dat = checking::ManifestDat(manifest, &leftOut);
    EXPECT_EQ(leftOut, std::vector<std::string>{"Coll/bell\x07.txt"});
    std::string error;
    const std::optional<Manifest> read = checking::ReadManifest(dat, error);
    ASSERT_TRUE(read) << error;
    // One name is dropped and the other files stay, so the DAT is still a manifest that reads
    // back.
    EXPECT_EQ(read->files.size(), manifest.files.size() - 1);

    std::ostringstream out, err;
    // The status is 1 and not 0, because the manifest was written but lacks a file.
    EXPECT_EQ(checking::RunManifest(temp_.Root(), checking::ManifestFormat::Dat, out, err), 1);
    // The message shows the control character as the four visible characters \x07 and does not
    // send it to the terminal.
    EXPECT_EQ(err.str(),
              temp_.Root().string() + ": Coll/bell\\x07.txt: the name cannot be written in XML, so it is left out\n");
}

TEST_F(ManifestTest, BothFormatsReadBack)
{
    Put("Coll/back\\slash.txt", "a");
    Put("Coll/new\nline.txt", "b");
    const fs::path iso = temp_.Base() / "disc.iso";
    disc_images::MakeIso(temp_.Root(), iso);
    const Manifest manifest = Made(iso);
    ASSERT_TRUE(manifest.image);
    std::string error;

    // The list of names left out is not asked for here; both names put above can be written in
    // XML.
    const std::optional<Manifest> dat = checking::ReadManifest(checking::ManifestDat(manifest), error);
    ASSERT_TRUE(dat) << error;
    EXPECT_EQ(dat->name, "disc.iso");
    ExpectSameFiles(*dat, manifest);
    ASSERT_TRUE(dat->image);
    EXPECT_EQ(dat->image->sha1, manifest.image->sha1);
    EXPECT_EQ(dat->image->size, manifest.image->size);

    const std::optional<Manifest> sums = checking::ReadManifest(checking::ManifestSha256Sum(manifest), error);
    ASSERT_TRUE(sums) << error;
    // Checked first because the loop uses one index for both lists.
    ASSERT_EQ(Paths(*sums), Paths(manifest));
    for (std::size_t i = 0; i < sums->files.size(); ++i) {
        EXPECT_EQ(sums->files[i].sha256, manifest.files[i].sha256);
        // A sha256sum line holds a digest and a name and nothing else, so the size stays unset and
        // the MD5 empty. They must not be filled with values that a later comparison would take as
        // real.
        EXPECT_FALSE(sums->files[i].size);
        EXPECT_EQ(sums->files[i].md5, "");
    }
    // The image comes back from the "# image:" line, which sha256sum itself would pass over as a
    // comment.
    ASSERT_TRUE(sums->image);
    EXPECT_EQ(sums->image->sha256, manifest.image->sha256);
    EXPECT_EQ(sums->image->path, "disc.iso");
}

// A document type naming a file of the test's as an entity.
std::string OutsideEntity(const fs::path& file)
{
    // For a file /tmp/outside.txt this gives <!DOCTYPE datafile [<!ENTITY x SYSTEM
    // "/tmp/outside.txt">]>, after which a document can refer to the file's contents as &x;.
    return "<!DOCTYPE datafile [<!ENTITY x SYSTEM \"" + file.string() + "\">]>";
}

TEST_F(ManifestTest, ReadsWhatOtherToolsWriteAndRefusesWhatIsNoManifest)
{
    const std::string hex(64, 'a');
    const std::string upper(64, 'A');
    const fs::path outside = temp_.Base() / "outside.txt";
    // The file exists and has text in it, so a name that comes back empty shows that the entity
    // was not loaded, and not that there was nothing to load.
    disc_images::WriteAll(outside, "outside");
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: read, with the one path "a b"
    };
    // Left open inside the rom's tag, so that each case can add its own attributes and close the
    // elements itself.
    const std::string rom = "<datafile><game name=\"g\"><rom name=\"a b\" ";
    const Case cases[] = {
        {"a binary marker", hex + " *a b\n", ""},
        {"upper-case hex, ./, CRLF, a comment", "# made by hand\r\n" + upper + "  ./a b\r\n", ""},
        {"a DAT with a BOM and more attributes",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + rom +
             "size=\"1\" crc=\"ABCDEF01\" status=\"verified\"/></game></datafile>",
         ""},
        {"a short digest", std::string(63, 'a') + "  a b\n", "line 1 is not a sha256sum line"},
        {"one space", hex + " a b\n", "line 1 is not a sha256sum line"},
        {"no name", hex + "  \n", "line 1 is not a sha256sum line"},
        {"an unknown escape", "\\" + hex + "  a\\tb\n", "line 1 is not a sha256sum line"},
        {"a name twice", hex + "  a b\n" + hex + "  a b\n", "it names a b twice"},
        {"no XML", "<datafile><game>", "not XML: "},
        {"another root", "<html/>", "not a DAT: its root element is not datafile"},
        {"a size that is none", rom + "size=\"1x\"/></game></datafile>", "the size of a b is not a number (line 1)"},
        {"a CRC that is none", rom + "crc=\"abcdefg0\"/></game></datafile>", "the crc of a b is not one (line 1)"},
        {"a rom twice", rom + "/>" + rom.substr(rom.find("<rom")) + "/></game></datafile>", "it names a b twice"},
        {"three games", "<datafile><game/><game/><game/></datafile>",
         "it holds 3 games: a disc's manifest holds its files and its image"},
        {"an outside entity in a name",
         OutsideEntity(outside) + "<datafile><game><rom name=\"&x;\"/></game></datafile>",
         "not XML: Attribute references external entity 'x' (line 1)"},
    };
    // An empty error marks a case that must be read. Each of those names the single path "a b",
    // whose space also shows that a name is not cut at a blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<Manifest> read = checking::ReadManifest(c.text, error);
        if (c.error.empty()) {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(Paths(*read), std::vector<std::string>{"a b"});
        } else {
            EXPECT_FALSE(read);
            // The start is compared, so what the XML parser says after "not XML: " may vary.
            EXPECT_TRUE(error.starts_with(c.error)) << error;
        }
    }
    std::string error;
    // Digests are kept in lower case whatever the manifest used: 64 letters A come back as 64
    // letters a, so comparing them as text works.
    EXPECT_EQ(checking::ReadManifest(upper + "  a\n", error)->files.at(0).sha256, hex);
    // An outside entity is never loaded.
    const std::optional<Manifest> read = checking::ReadManifest(
        OutsideEntity(outside) + "<datafile><header><name>&x;</name></header><game><rom name=\"a\"/></game></datafile>",
        error);
    ASSERT_TRUE(read) << error;
    // In an element's text the outside entity is no error, unlike in an attribute: the document is
    // read and the reference leaves nothing behind.
    EXPECT_EQ(read->name, "");
}

// The disc changed after its manifest was made: a file removed, one added,
// one changed in its bytes alone, one in its size too, one that cannot be read.
TEST_F(ManifestTest, TheComparisonFindsFilesMissingExtraAndDifferent)
{
    using Kind = ManifestDifference::Kind;
    // Both texts are made before the disc is touched, since they stand for manifests kept from an
    // earlier state.
    const Manifest before = Made(temp_.Root());
    const std::string dat = checking::ManifestDat(before);
    const std::string sums = checking::ManifestSha256Sum(before);
    // With no change made, a second reading of the disc must give no differences.
    EXPECT_TRUE(checking::CompareManifests(before, Made(temp_.Root())).empty());

    fs::remove(temp_.Root() / "Coll/data.txt");
    Put("Coll/new.txt", "new");
    // The last byte changes from a line feed to a carriage return and the length stays at 12, so
    // the size must not be among the differing fields.
    Put("EpocList/Card Games.txt", "Card Tower\r\r");
    // The file goes from 42 bytes to 18, so its size differs along with its digests.
    Put("Coll/a.txt", "longer than it was");
    fs::remove(temp_.Root() / "Coll/empty.bin");
    // A link to a path that does not exist is still listed in its folder but cannot be opened, so
    // the file must count as unreadable and not as missing. Unlike a file without read permission,
    // this works for root too.
    fs::create_symlink(temp_.Base() / "nowhere", temp_.Root() / "Coll/empty.bin");
    const Manifest after = Made(temp_.Root());
    const std::vector<std::string> all = {"size", "crc32", "md5", "sha1", "sha256"};
    const std::vector<std::string> bytes(all.begin() + 1, all.end());
    struct Expected {
        Kind kind;
        std::string path;
        std::vector<std::string> fields;
    };
    // Differences in the manifest's own files come first, in its order, and the extra files after
    // them. That is why Coll/new.txt stands last, behind a path in EpocList.
    const std::vector<Expected> fromDat = {{Kind::Different, "Coll/a.txt", all},
                                           {Kind::Missing, "Coll/data.txt", {}},
                                           {Kind::Unreadable, "Coll/empty.bin", {}},
                                           {Kind::Different, "EpocList/Card Games.txt", bytes},
                                           {Kind::Extra, "Coll/new.txt", {}}};
    for (const bool fromSums : {false, true}) {
        SCOPED_TRACE(fromSums ? "sha256sum" : "DAT");
        std::string error;
        const std::optional<Manifest> expected = checking::ReadManifest(fromSums ? sums : dat, error);
        ASSERT_TRUE(expected) << error;
        const std::vector<ManifestDifference> differences = checking::CompareManifests(*expected, after);
        // Equal lengths are needed before the two lists are read by one index.
        ASSERT_EQ(differences.size(), fromDat.size());
        for (std::size_t i = 0; i < differences.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(differences[i].kind, fromDat[i].kind);
            EXPECT_EQ(differences[i].path, fromDat[i].path);
            // For the sha256sum manifest a changed file differs in that one digest. The other
            // kinds have no fields in either format, so the table serves both.
            const bool changed = fromDat[i].kind == Kind::Different;
            // sha256sum lines give nothing else to compare.
            EXPECT_EQ(differences[i].fields,
                      changed && fromSums ? std::vector<std::string>{"sha256"} : fromDat[i].fields);
        }
    }

    // The command line's: the manifest read from its file, the differences
    // for a person, and the exit code.
    const fs::path file = temp_.Base() / "before.dat";
    disc_images::WriteAll(file, dat);
    std::ostringstream out, err;
    // Differences found give 1. The text below lists the same five differences in the same order,
    // with the fields in brackets where contents changed.
    EXPECT_EQ(checking::RunManifestCheck(temp_.Root(), file, out, err), 1);
    EXPECT_EQ(out.str(),
              "Different (size, crc32, md5, sha1, sha256): Coll/a.txt\n"
              "Missing: Coll/data.txt\n"
              "Cannot be read: Coll/empty.bin\n"
              "Different (crc32, md5, sha1, sha256): EpocList/Card Games.txt\n"
              "Extra: Coll/new.txt\n"
              "5 differences\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ManifestTest, TheImagesOwnFiguresAreComparedWhenBothHaveThem)
{
    const fs::path iso = temp_.Base() / "disc.iso";
    disc_images::MakeIso(temp_.Root(), iso);
    const Manifest manifest = Made(iso);
    Manifest other = manifest;
    // The copy keeps every file's figures, and only the image's digest is altered, so the single
    // difference must come from the image.
    other.image->sha256 = std::string(64, '0');
    const std::vector<ManifestDifference> differences = checking::CompareManifests(other, manifest);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].kind, ManifestDifference::Kind::Different);
    EXPECT_EQ(differences[0].path, "disc.iso");
    EXPECT_EQ(differences[0].fields, std::vector<std::string>{"sha256"});
    // The folder it was made of has no image to compare.
    EXPECT_TRUE(checking::CompareManifests(other, Made(temp_.Root())).empty());
}

TEST_F(ManifestTest, TheCommandsExitCodes)
{
    std::ostringstream out, err;
    EXPECT_EQ(checking::RunManifest(temp_.Root(), checking::ManifestFormat::Sha256Sum, out, err), 0);
    EXPECT_EQ(out.str(), checking::ManifestSha256Sum(Made(temp_.Root())));
    EXPECT_EQ(err.str(), "");

    const fs::path sums = temp_.Base() / "disc.sha256";
    disc_images::WriteAll(sums, out.str());
    // The stream is used again by the next command, so its text is emptied first; otherwise the
    // exact comparison below would include the sums.
    out.str("");
    EXPECT_EQ(checking::RunManifestCheck(temp_.Root(), sums, out, err), 0);
    EXPECT_EQ(out.str(), "No differences\n");

    // A file that cannot be read is named, and the rest written.
    fs::create_symlink(temp_.Base() / "nowhere", temp_.Root() / "Coll/gone.sis");
    out.str("");
    // The status is 1 because something was left out, yet the manifest is still printed, as the
    // search for Coll/data.txt shows.
    EXPECT_EQ(checking::RunManifest(temp_.Root(), checking::ManifestFormat::Dat, out, err), 1);
    EXPECT_EQ(err.str(), temp_.Root().string() + ": Coll/gone.sis: it cannot be opened\n");
    EXPECT_NE(out.str().find("Coll/data.txt"), std::string::npos);

    // No disc there, and a manifest that cannot be read.
    err.str("");
    // Status 2 means that the command could not do its work at all, in contrast to 1 for a
    // manifest or comparison that was finished with something to report.
    EXPECT_EQ(checking::RunManifest(temp_.Base() / "cwd", checking::ManifestFormat::Dat, out, err), 2);
    EXPECT_EQ(err.str(),
              "Cannot check " + (temp_.Base() / "cwd").string() + ": no disc there: it holds no Coll folder\n");
    err.str("");
    // The disc is good here and the manifest's file was never written, so the message must name
    // the manifest and not the disc.
    EXPECT_EQ(checking::RunManifestCheck(temp_.Root(), temp_.Base() / "none.dat", out, err), 2);
    EXPECT_EQ(err.str(),
              "Cannot read the manifest " + (temp_.Base() / "none.dat").string() + ": it cannot be opened\n");
    err.str("");
    // The element is never closed, so the file opens but fails to parse.
    disc_images::WriteAll(temp_.Base() / "bad.dat", "<datafile>");
    EXPECT_EQ(checking::RunManifestCheck(temp_.Root(), temp_.Base() / "bad.dat", out, err), 2);
    EXPECT_TRUE(
        err.str().starts_with("Cannot read the manifest " + (temp_.Base() / "bad.dat").string() + ": not XML: "))
        << err.str();
}

}  // namespace
