// LoadPicture: the decoder picked by extension, and the errors that come
// before any decoder.

#include <gtest/gtest.h>

#include <fstream>

#include "base/ShellError.h"
#include "support/ErrorOf.h"
#include "support/HostPicture.h"
#include "support/PictureTestFiles.h"
#include "pictures/metafile/Metafile.h"
#include "pictures/Picture.h"

using namespace pictures;
using picture_tests::LoadPicture;
using picture_tests::TestFile;

namespace {

// Each test fills a scratch directory of its own with renamed samples or small hand-written files,
// then gives LoadPicture two things: the path as the disc writes it and the host file that holds
// the bytes. The extension and the path in messages come from the first, the contents from the
// second, so a test can make the two disagree. Loaded pictures are judged by size, emptiness or
// Records(), failures by the exact text of the exception. Copy and Write need the directory that
// SetUp makes; TearDown deletes it with its contents.
class LoadPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the directory's name, so one test's TearDown cannot delete
        // files that another test of this fixture is still using.
        dir_ = std::filesystem::temp_directory_path() /
               ("load_picture_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Runs also when an ASSERT has left the test body early, so a failed test does not leave its
    // files behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A copy of a sample file under another name.
    std::filesystem::path Copy(const std::string& sample, const std::string& name)
    {
        const std::filesystem::path target = dir_ / name;
        // Without an overwrite option copy_file throws when the target exists, so a name can be
        // used once per test.
        std::filesystem::copy_file(TestFile(sample), target);
        return target;
    }
    std::filesystem::path Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path target = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned. Binary mode keeps them untranslated.
        std::ofstream(target, std::ios::binary) << bytes;
        return target;
    }

    // Asks for PictureError alone; a file that cannot be opened raises base::CannotOpenFile, which
    // has its own helper in the test for it.
    std::string ErrorOf(const std::string& pathAsWritten, const std::filesystem::path& hostFile)
    {
        return test_support::ErrorOf<PictureError>([&] { LoadPicture(pathAsWritten, hostFile); });
    }

    std::filesystem::path dir_;
};

TEST_F(LoadPictureTest, ExtensionPicksTheDecoderWithoutRegardToCase)
{
    struct Case {
        const char* sample;
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {"bmp/good/pal8.bmp", "a.bmp", 127, 64},     {"bmp/good/pal8nonsquare.bmp", "b.BMP", 127, 32},
        {"ico/python.ico", "c.Ico", 48, 48},         {"jpeg/testorig.jpg", "d.JPG", 227, 149},
        {"jpeg/testimgint.jpg", "e.jpeg", 227, 149}, {"jpeg/hopper.jpg", "f.JpEg", 128, 128},
    };
    for (const Case& c : cases) {
        const std::filesystem::path host = Copy(c.sample, c.name);
        // The scratch directory has no images folder, so a load that succeeds shows that the bytes
        // came from host and not from the written path.
        std::unique_ptr<Picture> picture = LoadPicture(std::string("\\images\\") + c.name, host);
        EXPECT_EQ(picture->Width(), c.width) << c.name;
        EXPECT_EQ(picture->Height(), c.height) << c.name;
    }
}

// A metafile's own header says which kind it is, whichever of the two
// extensions it is named with.
TEST_F(LoadPictureTest, EitherMetafileExtensionReadsEitherKind)
{
    struct Case {
        const char* sample;
        const char* name;
        bool enhanced;
    };
    // Both samples appear under both extensions. They are also the same size, 110 x 110, so only
    // the enhanced flag tells which kind was read.
    const Case cases[] = {
        {"metafile/drawing.wmf", "a.wmf", false},
        {"metafile/drawing.emf", "b.EMF", true},
        {"metafile/drawing.emf", "c.Wmf", true},
        {"metafile/drawing.wmf", "d.emf", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Picture> picture = LoadPicture(c.name, Copy(c.sample, c.name));
        const pictures::metafile::Metafile* metafile = picture->Records();
        ASSERT_NE(metafile, nullptr) << c.name;
        EXPECT_EQ(metafile->enhanced, c.enhanced) << c.name;
        EXPECT_EQ(picture->Width(), 110) << c.name;
        EXPECT_EQ(picture->Height(), 110) << c.name;
    }
}

// Checks both directions of a mismatch: a sound file under the wrong extension is not recognised
// by its contents, and the error names the kind that the extension stands for.
TEST_F(LoadPictureTest, ContentsAreReadByTheKindTheExtensionNames)
{
    const std::filesystem::path bitmapAsIcon = Copy("bmp/good/pal8.bmp", "x.ico");
    EXPECT_EQ(ErrorOf("x.ico", bitmapAsIcon), "Icon image is not valid");
    const std::filesystem::path iconAsBitmap = Copy("ico/hopper.ico", "y.bmp");
    EXPECT_EQ(ErrorOf("y.bmp", iconAsBitmap), "Bitmap image is not valid");
}

TEST_F(LoadPictureTest, UnknownExtensionKeepsItsCaseInTheMessage)
{
    const std::filesystem::path gif = Write("shot.gif", "GIF89a");
    // One host file serves these cases, since the extension is taken from the written path. It
    // starts at the last dot (.gz, not .tar.gz) and has to match whole, so .bmp2 does not pass for
    // .bmp.
    EXPECT_EQ(ErrorOf("\\images\\shot.gif", gif), "Unknown picture file extension (.gif)");
    EXPECT_EQ(ErrorOf("\\images\\shot.GiF", gif), "Unknown picture file extension (.GiF)");
    EXPECT_EQ(ErrorOf("\\images\\shot.tar.gz", gif), "Unknown picture file extension (.gz)");
    EXPECT_EQ(ErrorOf("\\images\\shot.bmp2", gif), "Unknown picture file extension (.bmp2)");
    // The path is the disc's Windows-1251; the message is UTF-8.
    EXPECT_EQ(ErrorOf("\\images\\shot.\xC3\xE8\xF4", gif), "Unknown picture file extension (.Гиф)");
    // The extension is judged before the file is looked for.
    EXPECT_EQ(ErrorOf("\\images\\missing.png", dir_ / "missing.png"), "Unknown picture file extension (.png)");
}

TEST_F(LoadPictureTest, NoExtensionGivesAnEmptyPictureWithoutReading)
{
    // This file does not exist, so an attempt to open it would throw; getting a picture back
    // proves that none was made.
    const std::filesystem::path missing = dir_ / "nothing-here";
    // A final dot counts as no extension, and so does a dot in a folder name, with either kind of
    // slash. The last path ends in a separator, which leaves no file name for the dot in v1.2 to
    // belong to.
    for (const char* path :
         {"\\images\\shot", "\\images\\shot.", "\\images.old\\shot", "images.old/shot", "shot", "\\images\\v1.2\\"}) {
        std::unique_ptr<Picture> picture = LoadPicture(path, missing);
        EXPECT_TRUE(picture->Empty()) << path;
        EXPECT_EQ(picture->Width(), 0) << path;
        EXPECT_EQ(picture->Height(), 0) << path;
    }
}

// Zero bytes are not an error, unlike the ten bytes of the next test.
TEST_F(LoadPictureTest, EmptyBitmapFileGivesAnEmptyPicture)
{
    const std::filesystem::path empty = Write("empty.bmp", "");
    std::unique_ptr<Picture> picture = LoadPicture("\\images\\empty.bmp", empty);
    EXPECT_TRUE(picture->Empty());
}

TEST_F(LoadPictureTest, BitmapShorterThanItsFileHeader)
{
    // The explicit length keeps the zeros: without it the string would end at the first one, after
    // three bytes. Ten bytes fall short of the 14 of a bitmap file header.
    const std::filesystem::path shortFile = Write("short.bmp", std::string("BM\x36\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(ErrorOf("\\images\\short.bmp", shortFile), "Stream read error");
}

TEST_F(LoadPictureTest, FileThatCannotBeOpened)
{
    const auto cannotOpen = [](const std::string& pathAsWritten, const std::filesystem::path& hostFile) {
        return test_support::ErrorOf<base::CannotOpenFile>([&] { LoadPicture(pathAsWritten, hostFile); });
    };
    EXPECT_EQ(cannotOpen("\\images\\missing.bmp", dir_ / "missing.bmp"), "Cannot open file \\images\\missing.bmp");
    // The message repeats the written path, capitals included, and not the host file's x.jpg.
    EXPECT_EQ(cannotOpen("\\Coll\\Old\\screen\\x.JPG", dir_ / "x.jpg"), "Cannot open file \\Coll\\Old\\screen\\x.JPG");
    // Something by this name does exist, but a directory is refused just as a missing file is.
    std::filesystem::create_directory(dir_ / "folder.bmp");
    EXPECT_EQ(cannotOpen("\\images\\folder.bmp", dir_ / "folder.bmp"), "Cannot open file \\images\\folder.bmp");
    EXPECT_EQ(cannotOpen("\\images\\\xD8\xE0\xF5\xEC\xE0\xF2\xFB.bmp", dir_ / "missing.bmp"),
              "Cannot open file \\images\\Шахматы.bmp");
}

TEST_F(LoadPictureTest, FileIsNotChanged)
{
    const std::filesystem::path host = Copy("bmp/good/rgb24.bmp", "r.bmp");
    // Taken after the copy, which itself sets the time, and before the load.
    const auto before = std::filesystem::last_write_time(host);
    const auto size = std::filesystem::file_size(host);
    LoadPicture("r.bmp", host);
    EXPECT_EQ(std::filesystem::last_write_time(host), before);
    EXPECT_EQ(std::filesystem::file_size(host), size);
}

}  // namespace
