// Pictures read from a disc image: the same picture as from the folder, and
// the size limit applied to what an entry claims before anything is inflated.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/ShellError.h"
#include "disc/DiscRoot.h"
#include "pictures/Picture.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;
using namespace disc_images;

namespace {

// Discs packed as ZIP or ISO files go through the same LoadPicture call as a plain folder. One
// test packs a folder both ways and takes the folder's own pictures as the reference; the other
// alters the sizes recorded in a ZIP and expects refusals. Outcome reduces a load to a string: the
// message of either exception, or nothing when neither is thrown. It asks for the pixels too, so
// an error that appears only in decoding is also caught.
std::string Outcome(const disc::DiscRoot& disc, const std::string& path)
{
    try {
        pictures::LoadPicture(path, disc.File(path))->Pixels();
    } catch (const pictures::PictureError& e) {
        return e.what();
    } catch (const base::CannotOpenFile& e) {
        return e.what();
    }
    return "";
}

TEST(PictureImageTest, PicturesReadAsFromTheFolder)
{
    TempDisc temp;
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\images\\hopper.jpg");
    temp.CopyTestPicture("bmp/good/pal1.bmp", "\\images\\Pal1.BMP");
    const fs::path zip = temp.Base() / "disc.zip";
    const fs::path iso = temp.Base() / "disc.iso";
    // Packed only once both pictures are in place, since the archives are made from the folder's
    // contents.
    ZipFolder(temp.Root(), zip);
    MakeIso(temp.Root(), iso);
    const disc::DiscRoot folder = temp.Disc();
    for (const fs::path& image : {zip, iso}) {
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        // Both paths differ in case from the names copied in, so the lookup has to ignore case in
        // the images and in the folder alike.
        for (const std::string path : {"\\IMAGES\\hopper.jpg", "\\images\\pal1.bmp"}) {
            const auto fromImage = pictures::LoadPicture(path, disc->File(path));
            const auto fromFolder = pictures::LoadPicture(path, folder.File(path));
            ASSERT_NE(fromImage->Pixels(), nullptr) << path;
            EXPECT_EQ(fromImage->Width(), fromFolder->Width()) << path;
            EXPECT_EQ(fromImage->Height(), fromFolder->Height()) << path;
            EXPECT_EQ(fromImage->Pixels()->pixels, fromFolder->Pixels()->pixels) << path;
        }
        EXPECT_EQ(Outcome(*disc, "\\images\\missing.bmp"), "Cannot open file \\images\\missing.bmp");
        EXPECT_EQ(Outcome(*disc, "\\images"), "");  // no extension: an empty picture, nothing read
    }
}

// An entry that claims gigabytes gets its kind's error for a file beyond
// the limit, without a byte inflated.
TEST(PictureImageTest, AClaimBeyondTheLimitIsRefused)
{
    TempDisc temp;
    const fs::path zip = temp.Base() / "claims.zip";
    MakeZip(zip, {{"images/big.bmp", "BM"}, {"images/big.jpg", "\xFF\xD8"}, {"images/big.wmf", "x"}});
    std::string bytes = ReadAll(zip);
    // A ZIP records an entry's size in its local header and again in the central directory, hence
    // the expected 2. The claim of 0xC0000000 bytes is 3 GiB, against one or two bytes really
    // stored.
    for (const char* name : {"images/big.bmp", "images/big.jpg", "images/big.wmf"})
        ASSERT_EQ(RewriteClaimedSize(bytes, name, 0xC0000000u), 2) << name;
    WriteAll(zip, bytes);
    std::string error;
    const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(zip, temp.CurrentDir(), error);
    ASSERT_TRUE(disc) << error;
    EXPECT_EQ(Outcome(*disc, "\\images\\big.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(Outcome(*disc, "\\images\\big.wmf"), "Metafile is not valid");
    // Compares only the start of the message, leaving the error number open.
    EXPECT_EQ(Outcome(*disc, "\\images\\big.jpg").rfind("JPEG error #", 0), 0u);
}

}  // namespace
