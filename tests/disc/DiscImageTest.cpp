#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/ErrorOf.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;
using namespace disc_images;

namespace {

const std::string kGames = "\xC8\xC3\xD0\xDB";  // "ИГРЫ" in Windows-1251

enum class Form { Iso, IsoJolietOnly, Zip };

constexpr Form kForms[] = {Form::Iso, Form::IsoJolietOnly, Form::Zip};

std::string FormName(Form form)
{
    switch (form) {
    case Form::Iso: return "IsoJolietRockRidge";
    case Form::IsoJolietOnly: return "IsoJoliet";
    case Form::Zip: return "Zip";
    }
    return "";
}

// The same disc as a folder and as an image of it in each form; reading
// either gives the same answers.
class DiscImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        temp_.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
        temp_.Write("\\Coll\\Series3\\" + kGames + "\\Game.SIS", "installer");
        temp_.Write("\\Coll\\data.txt", "Chess\r\nchess.bmp\r\n");
        temp_.MakeDir("\\Coll\\Old\\0042");
        temp_.Write("relative.txt", "From the current folder\r\n");
    }

    // The folder's image in `form`, as image_.
    void MakeImage(Form form)
    {
        image_ = temp_.Base() / (FormName(form) + (form == Form::Zip ? ".zip" : ".iso"));
        if (form == Form::Zip)
            ZipFolder(temp_.Root(), image_);
        else
            MakeIso(temp_.Root(), image_, form == Form::Iso);
    }

    disc::DiscRoot OpenImage()
    {
        std::string error;
        std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image_, temp_.CurrentDir(), error);
        if (!disc)
            throw std::runtime_error(error);
        return *disc;
    }

    TempDisc temp_;
    fs::path image_;
};

TEST_F(DiscImageTest, IsTakenForAnImageByItsContent)
{
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        MakeImage(form);
        EXPECT_TRUE(disc::LooksLikeDiscImage(image_));
        const fs::path renamed = temp_.Base() / (FormName(form) + ".bin");
        fs::copy_file(image_, renamed);
        EXPECT_TRUE(disc::LooksLikeDiscImage(renamed));
        EXPECT_TRUE(OpenImage().IsImage());
        EXPECT_FALSE(temp_.Disc().IsImage());
    }
}

// An image says its format, and an ISO image its volume's label: the
// Joliet one, which keeps Cyrillic and small letters, else the primary
// volume's (xorriso's default when none is given).
TEST_F(DiscImageTest, SaysItsFormatAndItsVolumeLabel)
{
    const struct {
        const char* what;
        Form form;
        std::string label;
        const char* format;
        std::string expected;
    } cases[] = {
        {"a label in Cyrillic and Latin", Form::Iso, "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA Sample 1", "iso",
         "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA Sample 1"},
        {"Joliet alone", Form::IsoJolietOnly, "Collection 2003", "iso", "Collection 2003"},
        {"no label given", Form::Iso, "", "iso", "ISOIMAGE"},
        {"a ZIP archive", Form::Zip, "", "zip", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image_ = temp_.Base() / (c.form == Form::Zip ? "labelled.zip" : "labelled.iso");
        fs::remove(image_);
        if (c.form == Form::Zip)
            ZipFolder(temp_.Root(), image_);
        else
            MakeIso(temp_.Root(), image_, c.form == Form::Iso, c.label);
        const disc::DiscRoot image = OpenImage();
        EXPECT_EQ(image.Files().ImageFormat(), c.format);
        EXPECT_EQ(image.Files().VolumeLabel(), c.expected);
    }
    // The Joliet volume's label where there is one; without one (its
    // escape sequences blanked), the primary volume's, whose bytes xorriso
    // wrote as UTF-8.
    image_ = temp_.Base() / "primary.iso";
    MakeIso(temp_.Root(), image_, true, "Primary Label");
    std::string iso = ReadAll(image_);
    std::size_t joliet = 0;
    for (std::size_t at = 16 * 2048; at + 2048 <= iso.size() && iso[at] != '\xFF'; at += 2048) {
        if (iso[at] == 2 && iso.compare(at + 1, 5, "CD001") == 0)
            joliet = at;
    }
    ASSERT_NE(joliet, 0u);
    std::string other = std::string("\0J\0o\0l\0i\0e\0t", 12);
    while (other.size() < 32)
        other += std::string("\0 ", 2);  // UCS-2 blanks
    iso.replace(joliet + 40, 32, other);
    WriteAll(image_, iso);
    EXPECT_EQ(OpenImage().Files().VolumeLabel(), "Joliet");
    iso[joliet + 88] = '\0';
    WriteAll(image_, iso);
    EXPECT_EQ(OpenImage().Files().VolumeLabel(), "Primary Label");

    EXPECT_EQ(temp_.Disc().Files().ImageFormat(), "");
    EXPECT_EQ(temp_.Disc().Files().VolumeLabel(), "");
}

TEST_F(DiscImageTest, ReadsAsTheFolderDoes)
{
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        MakeImage(form);
        const disc::DiscRoot folder = temp_.Disc();
        const disc::DiscRoot image = OpenImage();
        for (const char* path : {"\\epoclist\\GAMES.TXT", "\\Coll\\data.txt", "relative.txt"})
            EXPECT_EQ(catalogue::LoadLines(image, path), catalogue::LoadLines(folder, path)) << path;

        const std::string cases[] = {"\\COLL\\series3\\" + kGames + "\\game.sis",
                                     "\\coll\\SERIES3\\\xE8\xE3\xF0\xFB\\GAME.sis",  // lower-case Cyrillic
                                     "\\Coll",
                                     "\\Coll\\",
                                     "\\Coll\\Old\\0042",
                                     "\\Coll\\missing.sis",
                                     "\\..\\Coll\\data.txt",
                                     "\\"};
        for (const std::string& path : cases)
            EXPECT_EQ(image.FileExists(path), folder.FileExists(path)) << path;
        EXPECT_TRUE(image.FileExists(cases[0]));
        EXPECT_TRUE(image.FileExists(cases[1]));

        EXPECT_EQ(image.Files().KindOf(image.HostPath("\\coll\\old\\0042\\")), disc::DiscFiles::Kind::Directory);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(image.FileAt(image.HostPath(cases[0])).Read(100, bytes), disc::ReadOutcome::Read);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "installer");
        EXPECT_EQ(image.FileAt(image.HostPath(cases[0])).Read(8, bytes), disc::ReadOutcome::TooBig);
        EXPECT_EQ(image.FileAt(image.HostPath("\\Coll")).Read(100, bytes), disc::ReadOutcome::CannotOpen);
    }
}

// Files are read in any order, again and again: the reader goes back to
// an entry it has passed.
TEST_F(DiscImageTest, ReadsEntriesInAnyOrder)
{
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        MakeImage(form);
        const disc::DiscRoot image = OpenImage();
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(catalogue::LoadLines(image, "\\Coll\\data.txt"), (catalogue::Lines{"Chess", "chess.bmp"}));
            EXPECT_EQ(catalogue::LoadLines(image, "\\EpocList\\Games.txt"), (catalogue::Lines{"Chess", "chess.sis"}));
        }
    }
}

// Reading many files in turn goes in the image's order of entries; the
// host's files, and what is not a file of the image, have no such place.
TEST_F(DiscImageTest, AFilesReadPlaceIsItsEntrysPlaceInTheArchive)
{
    const fs::path zip = temp_.Base() / "order.zip";
    MakeZip(zip, {{"Coll/", "", 0, true}, {"Coll/b.sis", "b"}, {"Coll/a.sis", "a"}, {"Coll/c.sis", "c"}});
    std::string error;
    const std::optional<disc::DiscRoot> image = test_support::OpenDisc(zip, temp_.CurrentDir(), error);
    ASSERT_TRUE(image) << error;
    const auto place = [&](const char* discPath) { return image->Files().ReadPlace(image->HostPath(discPath)); };
    ASSERT_TRUE(place("\\Coll\\b.sis") && place("\\Coll\\a.sis") && place("\\Coll\\c.sis"));
    EXPECT_LT(*place("\\Coll\\b.sis"), *place("\\Coll\\a.sis"));
    EXPECT_LT(*place("\\Coll\\a.sis"), *place("\\Coll\\C.SIS"));
    EXPECT_FALSE(place("\\Coll"));
    EXPECT_FALSE(place("\\Coll\\missing.sis"));
    const disc::DiscRoot folder = temp_.Disc();
    EXPECT_FALSE(folder.Files().ReadPlace(folder.HostPath("\\EpocList\\Games.txt")));
}

TEST_F(DiscImageTest, ListsFoldersWithTheirNames)
{
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        MakeImage(form);
        const disc::DiscRoot image = OpenImage();
        std::vector<disc::DiscFiles::Entry> entries;
        ASSERT_TRUE(image.Files().List(image.HostPath("\\Coll\\Series3"), entries));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "ИГРЫ");
        EXPECT_EQ(entries[0].kind, disc::DiscFiles::Kind::Directory);
        EXPECT_FALSE(image.Files().List(image.HostPath("\\Coll\\data.txt"), entries));
    }
}

// A name that would climb out of the image reaches nothing; the rest of the
// archive still reads (a backslash in a ZIP name separates, as Windows
// writes them).
TEST_F(DiscImageTest, NamesThatClimbOutAreLeftOut)
{
    TempDisc temp;
    const fs::path zip = temp.Base() / "names.zip";
    MakeZip(zip, {{"../escape.txt", "out"},
                  {"Coll/../../up.txt", "up"},
                  {"/Coll/rooted.txt", "rooted"},
                  {"./Coll/./dotted.txt", "dotted"},
                  {"Coll\\back.txt", "back"},
                  {"Coll/data.txt", "first"},
                  {"Coll/data.txt", "second"},
                  {"Coll/data.txt/below.txt", "below a file"}});
    std::string error;
    const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(zip, temp.CurrentDir(), error);
    ASSERT_TRUE(disc) << error;

    std::vector<disc::DiscFiles::Entry> root;
    ASSERT_TRUE(disc->Files().List(disc->Root(), root));
    std::set<std::string> names;
    for (const disc::DiscFiles::Entry& e : root)
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{"Coll"}));
    for (const char* path : {"\\..\\escape.txt", "\\escape.txt", "\\up.txt", "\\Coll\\data.txt\\below.txt"})
        EXPECT_FALSE(disc->FileExists(path)) << path;
    EXPECT_EQ(catalogue::LoadLines(*disc, "\\Coll\\rooted.txt"), catalogue::Lines{"rooted"});
    EXPECT_EQ(catalogue::LoadLines(*disc, "\\Coll\\dotted.txt"), catalogue::Lines{"dotted"});
    EXPECT_EQ(catalogue::LoadLines(*disc, "\\Coll\\back.txt"), catalogue::Lines{"back"});
    EXPECT_EQ(catalogue::LoadLines(*disc, "\\Coll\\data.txt"), catalogue::Lines{"first"});
    EXPECT_FALSE(fs::exists(temp.Base() / "escape.txt"));
}

// What an entry claims, and what it inflates to, are both held to the
// text file's limit.
TEST_F(DiscImageTest, TextBeyondTheLimitIsRefused)
{
    TempDisc temp;
    const fs::path zip = temp.Base() / "big.zip";
    MakeZip(zip, {{"EpocList/Edge.txt", "x", catalogue::kMaxTextFileBytes - 1},
                  {"EpocList/Big.txt", "x", catalogue::kMaxTextFileBytes},
                  {"EpocList/Huge.txt", "x", 4 * catalogue::kMaxTextFileBytes}});
    // Huge.txt again, its sizes rewritten to claim a few bytes: only
    // inflating tells.
    std::string bytes = ReadAll(zip);
    ASSERT_EQ(RewriteClaimedSize(bytes, "EpocList/Huge.txt", 16), 2);
    const fs::path lying = temp.Base() / "lying.zip";
    WriteAll(lying, bytes);

    for (const fs::path& image : {zip, lying}) {
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(catalogue::LoadLines(*disc, "\\EpocList\\Edge.txt").size(), 1u);
        for (const char* path : {"\\EpocList\\Big.txt", "\\EpocList\\Huge.txt"}) {
            try {
                catalogue::LoadLines(*disc, path);
                ADD_FAILURE() << path << " read from " << image;
            } catch (const base::ShellError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("Cannot open file ") + path);
            }
        }
        // The reader is left fit for the next file.
        EXPECT_EQ(catalogue::LoadLines(*disc, "\\EpocList\\Edge.txt").size(), 1u);
    }
}

// An entry is read only when its method unpacks in little memory: an
// LZMA entry may declare any dictionary up to 4 GB, which the archive
// reader would allocate as it is, so LZMA and XZ entries are not read.
TEST_F(DiscImageTest, EntriesPackedWithMethodsOfUnboundedMemoryAreNotRead)
{
    const std::string text = "Chess\r\nchess.sis\r\n";
    // `text` as a raw LZMA stream with its end marker (made with a 4 KB
    // dictionary, which any larger one decodes as well).
    const std::string lzmaStream(
        "\x00\x21\x9A\x08\xA7\x6F\xE8\xD1\x2B\xB8\x49\x23\xF9"
        "\xE8\x8E\xF5\x4C\x77\x9B\x64\xDF\xFF\xFD\x4B\xA0\x00",
        26);
    // ZIP's LZMA header: the coder's version, the size of its properties,
    // then lc/lp/pb and the dictionary's size.
    const auto lzma = [&](std::uint32_t dictionary) {
        return std::string("\x09\x14\x05\x00\x5D", 5) + LittleEndianBytes(dictionary, 4) + lzmaStream;
    };
    // `text` as an XZ stream: one LZMA2 block, CRC32 check, 4 KB dictionary.
    const std::string xz(
        "\xFD\x37\x7A\x58\x5A\x00\x00\x01\x69\x22\xDE\x36\x02\x00\x21\x01\x00\x00\x00\x00\x37\x27"
        "\x97\xD6\x01\x00\x11\x43\x68\x65\x73\x73\x0D\x0A\x63\x68\x65\x73\x73\x2E\x73\x69\x73\x0D"
        "\x0A\x00\x00\x00\x03\xAF\x52\xE9\x00\x01\x26\x12\x47\x47\xE1\x10\x90\x42\x99\x0D\x01\x00"
        "\x00\x00\x00\x01\x59\x5A",
        72);
    TempDisc temp;
    const fs::path image = temp.Base() / "methods.zip";
    WriteAll(image, RawZip({{"Stored.txt", 0, 0, text, text},
                            {"Small.txt", 14, 2, lzma(4096), text},
                            {"Huge.txt", 14, 2, lzma(0xFFFFFFF0u), text},
                            {"Xz.txt", 95, 0, xz, text},
                            {"Stored.sis", 0, 0, "installer", "installer"},
                            {"Huge.sis", 14, 2, lzma(0xFFFFFFF0u), text}}));
    const fs::path cache = temp.Base() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    {
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(catalogue::LoadLines(*disc, "\\Stored.txt"), (catalogue::Lines{"Chess", "chess.sis"}));
        for (const char* path : {"\\Small.txt", "\\Huge.txt", "\\Xz.txt"}) {
            EXPECT_TRUE(disc->FileExists(path)) << path;
            EXPECT_THROW(catalogue::LoadLines(*disc, path), base::ShellError) << path;
        }
        EXPECT_EQ(ReadAll(disc->HostCopy("\\Stored.sis").value()), "installer");
        EXPECT_FALSE(disc->HostCopy("\\Huge.sis"));
        // The reader is left fit for the next file.
        EXPECT_EQ(catalogue::LoadLines(*disc, "\\Stored.txt").size(), 2u);
    }
    unsetenv("XDG_CACHE_HOME");
}

// Damaged images are refused with a reason, or open with what can be read;
// either way nothing throws past the disc view.
TEST_F(DiscImageTest, DamagedImagesAreRefusedWithAReason)
{
    TempDisc temp;
    temp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
    const fs::path iso = temp.Base() / "disc.iso";
    const fs::path zip = temp.Base() / "disc.zip";
    MakeIso(temp.Root(), iso);
    ZipFolder(temp.Root(), zip);
    const std::string isoBytes = ReadAll(iso);
    const std::string zipBytes = ReadAll(zip);
    // The ISO with a little-endian field of the primary volume descriptor
    // rewritten: the reader would allocate what these claim.
    const auto claiming = [&isoBytes](std::size_t field, std::uint32_t value) {
        return std::string(isoBytes).replace(16 * 2048 + field, 4, LittleEndianBytes(value, 4));
    };

    const struct {
        const char* what;
        std::string bytes;
        const char* name;
    } refused[] = {
        {"an ISO cut after its volume descriptor", isoBytes.substr(0, 34 * 1024), "a.iso"},
        {"a ZIP without its directory", zipBytes.substr(0, zipBytes.size() / 2), "a.zip"},
        {"a volume descriptor and nothing else", std::string(32769, '\0') + "CD001" + std::string(2042, '\xFF'),
         "b.iso"},
        {"zip signature and noise", "PK\x03\x04" + std::string(100, '\x7F'), "b.zip"},
        {"a volume of 2 GB in blocks", claiming(80, 1u << 20), "c.iso"},
        {"a root folder of 1.8 GB", claiming(156 + 10, 1800u << 20), "d.iso"},
        {"an ISO cut in its files", isoBytes.substr(0, isoBytes.size() - 2048 * 160), "cut.iso"},
    };
    for (const auto& c : refused) {
        const fs::path file = temp.Base() / c.name;
        WriteAll(file, c.bytes);
        EXPECT_TRUE(disc::LooksLikeDiscImage(file)) << c.what;
        std::string error;
        EXPECT_FALSE(test_support::OpenDisc(file, temp.CurrentDir(), error)) << c.what;
        EXPECT_EQ(error.rfind("the disc image cannot be read: ", 0), 0u) << c.what << ": " << error;
    }

    // What the volume and its root claim is held to what the file holds.
    std::string error;
    for (const auto& [name, claim] :
         {std::pair{"c.iso", std::size_t{1} << 31}, std::pair{"d.iso", std::size_t{1800} << 20}}) {
        EXPECT_FALSE(test_support::OpenDisc(temp.Base() / name, temp.CurrentDir(), error));
        EXPECT_EQ(error, "the disc image cannot be read: its volume claims " + std::to_string(claim) +
                             " bytes, the image holds " + std::to_string(isoBytes.size()));
    }
    // A copy without the zeros that pad the volume's end reads as a whole
    // one does.
    const std::size_t padding = isoBytes.size() - isoBytes.find_last_not_of('\0') / 2048 * 2048 - 2048;
    ASSERT_GE(padding, 100 * 2048u);
    const fs::path unpadded = temp.Base() / "unpadded.iso";
    WriteAll(unpadded, isoBytes.substr(0, isoBytes.size() - padding));
    const std::optional<disc::DiscRoot> unpaddedDisc = test_support::OpenDisc(unpadded, temp.CurrentDir(), error);
    ASSERT_TRUE(unpaddedDisc) << error;
    EXPECT_EQ(catalogue::LoadLines(*unpaddedDisc, "\\EpocList\\Games.txt"), (catalogue::Lines{"Chess", "chess.sis"}));

    // A folder whose directory record points back at the root, in every
    // tree of names (primary and Joliet): the folders would never end.
    TempDisc loopDisc;
    loopDisc.Write("\\LOOP\\INNER\\A.TXT", "x");
    const fs::path loop = temp.Base() / "loop.iso";
    MakeIso(loopDisc.Root(), loop, false);
    std::string loopBytes = ReadAll(loop);
    int pointedBack = 0;
    for (const IsoFolder& folder : IsoFolders(loopBytes)) {
        if (folder.name == "LOOP") {
            PointFolderAt(loopBytes, folder.record, folder.root);
            ++pointedBack;
        }
    }
    ASSERT_EQ(pointedBack, 2);
    WriteAll(loop, loopBytes);
    EXPECT_FALSE(test_support::OpenDisc(loop, temp.CurrentDir(), error));
    EXPECT_EQ(error, "the disc image cannot be read: Directory structure contains loop");

    // An image whose folders the ISO reader goes round endlessly (found
    // by fuzzing): it is refused once it has listed more entries than its
    // bytes could hold, not after a million of them.
    const fs::path repeating = fs::path(DISC_IMAGE_TESTDATA_DIR) / "repeating-folders.iso";
    EXPECT_FALSE(test_support::OpenDisc(repeating, temp.CurrentDir(), error));
    EXPECT_EQ(error, "the disc image cannot be read: it lists more entries than its " +
                         std::to_string(fs::file_size(repeating)) + " bytes can hold");

    const fs::path text = temp.Base() / "notes.iso";
    WriteAll(text, "not an image");
    EXPECT_FALSE(disc::LooksLikeDiscImage(text));
    EXPECT_FALSE(test_support::OpenDisc(text, temp.CurrentDir(), error));
    EXPECT_EQ(error, "neither a folder nor a disc image (ISO 9660 or ZIP)");
    EXPECT_FALSE(test_support::OpenDisc(temp.Base() / "missing.iso", temp.CurrentDir(), error));
    EXPECT_EQ(error, "no such folder or disc image");
}

}  // namespace

namespace {

std::string FileText(const fs::path& file)
{
    return ReadAll(file);
}

// Installers and old programs' folders leave the image as copies in a
// private folder of the user's cache, once, and go with the disc's view.
// An archive of the disc's folder ("zip -r disc.zip DISC") holds the disc
// one folder down: that folder is read as the disc's top, in both forms.
// Only one folder with a Coll folder in it, under a top that has none, is
// taken so.
TEST_F(DiscImageTest, ADiscOneFolderDownOpensAsTheDisc)
{
    struct Case {
        const char* what;
        std::vector<std::string> discs;  // folders below the top that hold a disc; "" is the top
        const char* expected;            // the folder read as the disc's top
    };
    const Case cases[] = {
        {"one folder down", {"DISC"}, "DISC"},
        {"one folder down, its Coll in other letters", {"Disc 1"}, "Disc 1"},
        {"at the top", {""}, ""},
        {"at the top and one folder down", {"", "DISC"}, ""},
        {"two folders down", {"DISC/INNER"}, ""},
        {"in two folders", {"A", "B"}, ""},
    };
    for (const Case& c : cases) {
        for (const bool zip : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (zip ? ", ZIP" : ", ISO"));
            TempDisc temp;
            const fs::path wrap = temp.Base() / "wrap";
            fs::create_directories(wrap / "notes");
            TempDisc::WriteAt(wrap / "readme.txt", "read me");
            for (const std::string& folder : c.discs) {
                const fs::path top = wrap / folder;
                const std::string coll = folder == "Disc 1" ? "cOLL" : "Coll";
                TempDisc::WriteAt(top / coll / "data.txt", "Chess\r\nchess.bmp\r\n");
                TempDisc::WriteAt(top / coll / "chess.sis", "installer of " + folder);
            }
            const fs::path image = temp.Base() / (zip ? "disc.zip" : "disc.iso");
            if (zip)
                ZipFolder(wrap, image);
            else
                MakeIso(wrap, image);
            std::string error;
            const std::shared_ptr<const disc::DiscFiles> files = disc::OpenDiscImage(image, error);
            ASSERT_TRUE(files) << error;
            EXPECT_EQ(files->DiscFolder(), c.expected);
            const disc::DiscRoot disc(image, temp.CurrentDir(), files);
            const bool readable = std::find(c.discs.begin(), c.discs.end(), c.expected) != c.discs.end();
            EXPECT_EQ(disc.FileExists("\\Coll\\data.txt"), readable);
            if (!readable)
                continue;
            EXPECT_EQ(catalogue::LoadLines(disc, "\\coll\\DATA.TXT"), (catalogue::Lines{"Chess", "chess.bmp"}));
            // What is copied out is named from the disc's top.
            setenv("XDG_CACHE_HOME", (temp.Base() / "cache").c_str(), 1);
            const fs::path copy = disc.HostCopy("\\Coll\\chess.sis").value_or(fs::path());
            unsetenv("XDG_CACHE_HOME");
            EXPECT_EQ(FileText(copy), "installer of " + std::string(c.expected));
            EXPECT_TRUE(copy.parent_path().parent_path().filename().string().starts_with("image-")) << copy;
        }
    }
}

TEST_F(DiscImageTest, CopiesGoToAPrivateFolderAndLeaveWithTheView)
{
    TempDisc temp;
    temp.Write("\\Coll\\Chess.sis", "chess installer");
    temp.Write("\\Coll\\Old\\0042\\CHESS.APP", "old chess");
    temp.Write("\\Coll\\Old\\0042\\Data\\board.dat", "board");
    const fs::path zip = temp.Base() / "disc.zip";
    ZipFolder(temp.Root(), zip);
    MakeZip(temp.Base() / "lying.zip", {{"Coll/Big.sis", "x", 1000}});
    const fs::path cache = temp.Base() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    fs::path copies;
    {
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(zip, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        const fs::path installer = disc->HostCopy("\\coll\\CHESS.SIS").value_or(fs::path());
        EXPECT_EQ(FileText(installer), "chess installer");
        copies = installer.parent_path().parent_path();
        EXPECT_EQ(copies.parent_path(), cache / "discshell");
        EXPECT_TRUE(copies.filename().string().starts_with("image-" + std::to_string(::getpid()) + "-")) << copies;
        EXPECT_EQ(fs::status(copies).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(disc->HostCopy("\\Coll\\Chess.sis"), installer);

        const fs::path folder = disc->HostCopy("\\Coll\\Old\\0042\\").value_or(fs::path());
        EXPECT_EQ(folder, copies / "Coll" / "Old" / "0042");
        EXPECT_EQ(FileText(folder / "CHESS.APP"), "old chess");
        EXPECT_EQ(FileText(folder / "Data" / "board.dat"), "board");
        EXPECT_EQ(disc->HostCopy("\\Coll\\Old\\0042\\Data\\board.dat"), folder / "Data" / "board.dat");

        // Nothing to copy: nothing to hand on.
        EXPECT_FALSE(disc->HostCopy("\\Coll\\missing.sis"));
    }
    EXPECT_FALSE(fs::exists(copies));

    // An entry that inflates beyond what it claims is not copied.
    std::string bytes = ReadAll(temp.Base() / "lying.zip");
    ASSERT_EQ(RewriteClaimedSize(bytes, "Coll/Big.sis", 16), 2);
    WriteAll(temp.Base() / "lying.zip", bytes);
    std::string error;
    const std::optional<disc::DiscRoot> lying =
        test_support::OpenDisc(temp.Base() / "lying.zip", temp.CurrentDir(), error);
    ASSERT_TRUE(lying) << error;
    EXPECT_FALSE(lying->HostCopy("\\Coll\\Big.sis"));
    unsetenv("XDG_CACHE_HOME");
}

// Copies folders of processes that are gone are removed; nothing else is.
TEST_F(DiscImageTest, StaleCopiesOfEndedProcessesAreRemoved)
{
    TempDisc temp;
    const fs::path folder = temp.Base() / "discshell";
    const std::string own = std::to_string(::getpid());
    const struct {
        std::string name;
        bool folder;  // else a file
        bool removed;
    } cases[] = {
        {"image-4242-a1B2c3", true, true},
        {"image-1-zzzzzz", true, true},
        {"image-100-a1B2c3", true, false},  // its process runs
        {"image-" + own + "-a1B2c3", true, false},
        {"image-a1B2c3", true, false},
        {"image-4242-a1B2c", true, false},
        {"image-4242-a1B2c3x", true, false},
        {"image--a1B2c3", true, false},
        {"image-42x2-a1B2c3", true, false},
        {"image-0-a1B2c3", true, false},
        {"image-12345678901-a1B2c3", true, false},
        {"Image-4242-a1B2c3", true, false},
        {"mine-4242-a1B2c3", true, false},
        {"image-4243-a1B2c3", false, false},
        // A folder disc's copies, made beside a read-only folder's files.
        {"disc-4242-q1W2e3", true, true},
        {"disc-100-q1W2e3", true, false},
        {"disc-" + own + "-q1W2e3", true, false},
        {"disc-4242-q1W2", true, false},
        {"discs-4242-q1W2e3", true, false},
    };
    for (const auto& c : cases) {
        if (c.folder) {
            fs::create_directories(folder / c.name / "Coll");
            WriteAll(folder / c.name / "Coll" / "game.sis", "copy");
        } else {
            fs::create_directories(folder);
            WriteAll(folder / c.name, "a file");
        }
    }
    // A link of that pattern is left, and so is what it points to.
    fs::create_directories(temp.Base() / "elsewhere");
    WriteAll(temp.Base() / "elsewhere" / "keep.txt", "keep");
    fs::create_directory_symlink(temp.Base() / "elsewhere", folder / "image-4244-a1B2c3");

    std::set<long> asked;
    disc::RemoveStaleImageCopies(folder, [&asked](long pid) {
        asked.insert(pid);
        return pid == 100;
    });
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder / "image-4244-a1B2c3"));
    EXPECT_EQ(ReadAll(temp.Base() / "elsewhere" / "keep.txt"), "keep");
    EXPECT_EQ(asked.count(::getpid()), 0u) << "its own process was asked about";
    disc::RemoveStaleImageCopies(temp.Base() / "missing", [](long) { return false; });
}

// Opening an image clears what a killed run left, with the kernel's word
// on which processes are gone.
TEST_F(DiscImageTest, OpeningAnImageRemovesCopiesOfAProcessThatIsGone)
{
    TempDisc temp;
    temp.Write("\\Coll\\Chess.sis", "chess installer");
    const fs::path zip = temp.Base() / "disc.zip";
    ZipFolder(temp.Root(), zip);
    const fs::path cache = temp.Base() / "cache";
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const fs::path stale = cache / "discshell" / ("image-" + std::to_string(gone) + "-a1B2c3");
    const fs::path running = cache / "discshell" / ("image-" + std::to_string(::getppid()) + "-a1B2c3");
    fs::create_directories(stale / "Coll");
    fs::create_directories(running / "Coll");

    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string error;
    const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(zip, temp.CurrentDir(), error);
    unsetenv("XDG_CACHE_HOME");
    ASSERT_TRUE(disc) << error;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace

// An image changed under the running shell: deleted, it is still read from
// the file opened at the start (a deleted file lives on while it is open);
// replaced by a new file at its path, the one opened is still read, never
// the new one's bytes under the old index; cut short, every read past its
// new end fails as a file that cannot be opened, again and again. Copies
// already made for Install stay.
TEST_F(DiscImageTest, AnImageChangedUnderTheShellReadsAsOpenedOrFails)
{
    enum class Change { Deleted, Replaced, CutShort };
    struct Case {
        const char* name;
        Change change;
    };
    const fs::path cache = temp_.Base() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    TempDisc other;
    other.Write("\\EpocList\\Games.txt", "Go\r\ngo.sis\r\n");
    other.Write("\\Coll\\Series3\\" + kGames + "\\Game.SIS", "other installer");
    other.Write("\\Coll\\data.txt", "Go\r\ngo.bmp\r\n");
    other.MakeDir("\\Coll\\Old\\0042");
    for (const Form form : kForms) {
        for (const Case c : {Case{"deleted", Change::Deleted}, Case{"replaced", Change::Replaced},
                             Case{"cut short", Change::CutShort}}) {
            SCOPED_TRACE(FormName(form) + " " + c.name);
            MakeImage(form);
            const disc::DiscRoot disc = OpenImage();
            // The reader then stands past the installer's entry, so that a
            // list before it is read by opening the image again.
            const fs::path installer = disc.HostCopy("\\Coll\\Series3\\" + kGames + "\\Game.SIS").value_or(fs::path());
            ASSERT_EQ(FileText(installer), "installer");

            EXPECT_FALSE(disc.Files().Replaced());
            const fs::path replacement = temp_.Base() / ("new-" + image_.filename().string());
            switch (c.change) {
            case Change::Deleted: fs::remove(image_); break;
            case Change::Replaced:
                if (form == Form::Zip)
                    ZipFolder(other.Root(), replacement);
                else
                    MakeIso(other.Root(), replacement, form == Form::Iso);
                fs::rename(replacement, image_);
                break;
            case Change::CutShort: fs::resize_file(image_, 32 * 1024); break;
            }
            // Only another file in its place is told: deleted, it reads on;
            // cut short, its reads fail.
            EXPECT_EQ(disc.Files().Replaced(), c.change == Change::Replaced);
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                if (c.change == Change::CutShort) {
                    EXPECT_EQ(test_support::ErrorOf<base::ShellError>(
                                  [&] { catalogue::LoadLines(disc, "\\EpocList\\Games.txt"); }),
                              "Cannot open file \\EpocList\\Games.txt");
                    EXPECT_THROW(catalogue::LoadLines(disc, "\\Coll\\data.txt"), base::ShellError);
                    EXPECT_FALSE(disc.HostCopy("\\Coll\\data.txt"));
                } else {
                    EXPECT_EQ(catalogue::LoadLines(disc, "\\EpocList\\Games.txt"),
                              (catalogue::Lines{"Chess", "chess.sis"}));
                    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\data.txt"), (catalogue::Lines{"Chess", "chess.bmp"}));
                    EXPECT_EQ(FileText(disc.HostCopy("\\Coll\\data.txt").value_or(fs::path())),
                              "Chess\r\nchess.bmp\r\n");
                }
            }
            EXPECT_EQ(FileText(installer), "installer");
            std::error_code ignored;
            fs::remove(image_, ignored);
        }
    }
    unsetenv("XDG_CACHE_HOME");
}
