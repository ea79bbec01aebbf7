// The checker reads a disc image as it reads the disc's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"

#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;

namespace {

// The report without its first line, which names the root.
std::string Findings(const std::string& report)
{
    // The line feed itself stays at the front of the result: "Disc x\nfound" gives "\nfound". A
    // report with no line feed makes find return npos, and substr then throws std::out_of_range,
    // which fails the test.
    return report.substr(report.find('\n'));
}

TEST(DiscImageCheckTest, SampleDiscImagesGiveTheFoldersReport)
{
    // The images lie in the temporary folder, outside the sample disc, so making them changes
    // nothing in the folder they are compared with.
    TempDisc temp;
    const fs::path images[] = {temp.Base() / "sample.iso", temp.Base() / "joliet.iso", temp.Base() / "sample.zip"};
    disc_images::MakeIso(SAMPLE_DISC_DIR, images[0]);
    disc_images::MakeIso(SAMPLE_DISC_DIR, images[1], false);
    disc_images::ZipFolder(SAMPLE_DISC_DIR, images[2]);

    for (const bool json : {false, true}) {
        std::ostringstream folderOut, folderErr;
        // The folder's report is the reference for all three images, so a wrong exit code here
        // ends the test. The status 1 is expected of the images too; 2 is what an image that
        // cannot be read gives.
        ASSERT_EQ(checking::RunDiscCheck(SAMPLE_DISC_DIR, json, true, folderOut, folderErr), 1);
        for (const fs::path& image : images) {
            std::ostringstream out, err;
            EXPECT_EQ(checking::RunDiscCheck(image, json, true, out, err), 1) << image;
            EXPECT_EQ(err.str(), "") << image;
            if (json) {
                std::string expected = folderOut.str();
                const std::string quotedRoot = "\"" + std::string(SAMPLE_DISC_DIR) + "\"";
                // The JSON report names the root as a quoted string. Its first occurrence is
                // exchanged for the image's path and the rest must match to the byte. The quotes
                // keep the search from matching the start of a longer path. Both paths go in
                // unescaped, so neither may hold a character that JSON escapes.
                expected.replace(expected.find(quotedRoot), quotedRoot.size(), "\"" + image.string() + "\"");
                EXPECT_EQ(out.str(), expected) << image;
            } else {
                // rfind from position 0 can match at the start alone, so this asks whether the
                // report begins with the text. The counts are checked here because Findings cuts
                // this line off.
                EXPECT_EQ(out.str().rfind("Disc " + image.string() + ": 21 lists, 40 programs", 0), 0u) << out.str();
                EXPECT_EQ(Findings(out.str()), Findings(folderOut.str())) << image;
            }
        }
    }
}

// An archive of the disc's folder is checked as the disc, and the report
// says which folder of it was read as the disc's top.
TEST(DiscImageCheckTest, ADiscOneFolderDownIsCheckedAndSaidToBeThere)
{
    TempDisc temp;
    const fs::path wrap = temp.Base() / "wrap";
    fs::create_directories(wrap);
    // SAMPLE is the one entry of the folder that is zipped, which puts the disc's top one level
    // down in the archive.
    fs::copy(SAMPLE_DISC_DIR, wrap / "SAMPLE", fs::copy_options::recursive);
    const fs::path zip = temp.Base() / "folder.zip";
    disc_images::ZipFolder(wrap, zip);

    std::ostringstream folderOut, folderErr, out, err;
    ASSERT_EQ(checking::RunDiscCheck(SAMPLE_DISC_DIR, false, true, folderOut, folderErr), 1);
    EXPECT_EQ(checking::RunDiscCheck(zip, false, true, out, err), 1) << err.str();
    const std::string said = "The disc is one folder down in the image: SAMPLE/ is read as its top.\n";
    // The search must succeed before the erase below, which would throw if given npos.
    ASSERT_NE(out.str().find(said), std::string::npos) << out.str();
    std::string findings = Findings(out.str());
    // The sentence goes with its line feed, so no empty line is left and the remainder can equal
    // the folder's findings.
    findings.erase(findings.find(said), said.size());
    EXPECT_EQ(findings, Findings(folderOut.str()));
    EXPECT_EQ(folderOut.str().find("folder down"), std::string::npos);

    std::ostringstream jsonOut, jsonErr;
    EXPECT_EQ(checking::RunDiscCheck(zip, true, true, jsonOut, jsonErr), 1);
    // JSON gives the folder in a field of its own, without the slash that the text report puts
    // after it.
    EXPECT_NE(jsonOut.str().find("\"discFolder\": \"SAMPLE\""), std::string::npos) << jsonOut.str();
}

// Findings as text, in one order (an ISO image lists a folder in name
// order, a host folder in its own).
std::vector<std::string> SortedFindings(const checking::CheckReport& report)
{
    std::vector<std::string> found;
    // A finding with no line is written with 0 and one with no name with an empty name, so kind
    // "k", file "F", message "M" gives "k F:0 : M".
    for (const checking::Finding& f : report.findings)
        found.push_back(std::string(FindingKey(f.kind)) + " " + f.file + ":" + std::to_string(f.line.value_or(0)) +
                        " " + f.name.value_or("") + ": " + f.message);
    // Equal findings are kept, so a finding reported twice on one side and once on the other still
    // makes the lists differ.
    std::sort(found.begin(), found.end());
    return found;
}

// Names in any letter case, Cyrillic ones too, a Series 3 installer in
// both folders and every kind of finding but damaged pictures: the folder
// and its images are checked alike.
TEST(DiscImageCheckTest, AFolderAndItsImagesAreCheckedAlike)
{
    TempDisc temp;
    const std::string games = "\xC8\xE3\xF0\xFB";  // Игры
    // Lines go in pairs, a title and then its file. The lists and the files below spell the same
    // names in different letter case, and lost.sis is never written, so its title has no
    // installer.
    temp.Write("\\EpocList\\Arcade Games.txt",
               "Space Dash\r\nSPACEDASH.SIS\r\n" + games + "\r\n" + games + ".sis\r\nLost\r\nlost.sis\r\n");
    temp.Write("\\Series3List\\Card Games.txt", "Budget\r\nBudget.App\r\nGone\r\ngone.app\r\n");
    temp.Write("\\EpocList\\Nowhere.txt", "Nobody\r\nnobody.sis\r\n");
    temp.Write("\\Coll\\spacedash.sis", "x");
    // This differs from the listed name in the case of its first Cyrillic letter and of its
    // extension, so matching it takes case folding beyond ASCII.
    temp.Write("\\Coll\\\xE8\xe3\xf0\xfb.SIS", "x");  // игры.SIS
    temp.Write("\\Coll\\Series3\\budget.app", "x");
    temp.Write("\\Coll\\budget.app", "x");
    temp.Write("\\Coll\\unreached.sis", "x");
    // The last title, Odd, has no picture line after it, and missing.bmp is never written.
    temp.Write("\\coll\\DATA.TXT",
               "Space Dash\r\nSpaceDash.bmp\r\n" + games + "\r\nmissing.bmp\r\nHidden\r\nhidden.bmp\r\nOdd\r\n");
    temp.CopyTestPicture("bmp/good/pal8.bmp", "\\IMAGES\\spacedash.BMP");
    temp.CopyTestPicture("bmp/good/pal8.bmp", "\\IMAGES\\hidden.bmp");
    temp.Write("\\EpocList\\Old Soft.txt", "Chess Classic\r\nold\r\nDraughts\r\nold\r\n");
    // Two numbers carry the same title, but a folder is made for 0042 alone. Draughts, in the list
    // above, has no line here at all.
    temp.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n0043 Chess Classic\r\n");
    temp.MakeDir("\\Coll\\Old\\0042");
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\Coll\\Old\\Screen\\0042.JPG");

    const fs::path zip = temp.Base() / "disc.zip";
    const fs::path iso = temp.Base() / "disc.iso";
    disc_images::ZipFolder(temp.Root(), zip);
    disc_images::MakeIso(temp.Root(), iso);
    const disc::DiscRoot folder = temp.Disc();
    // The report is taken as a structure, not as printed text, so its findings can be sorted and
    // its counts compared one by one.
    const checking::CheckReport folderReport = checking::CheckDisc(folder, catalogue::WalkDisc(folder), true);
    const std::vector<std::string> expected = SortedFindings(folderReport);
    // Every kind the disc was made to show is there.
    for (const checking::FindingKind kind :
         {checking::FindingKind::MissingInstaller, checking::FindingKind::BadScreenshot,
          checking::FindingKind::OddIndex, checking::FindingKind::OldSoftFolder, checking::FindingKind::UnreachedFile,
          checking::FindingKind::UnreachedList})
        EXPECT_FALSE(folderReport.OfKind(kind).empty()) << FindingKey(kind);
    // The three are the two bitmaps in IMAGES and the JPEG of the old program.
    EXPECT_EQ(folderReport.picturesDecoded, 3u);

    for (const fs::path& image : {zip, iso}) {
        SCOPED_TRACE(image.filename().string());
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        const checking::CheckReport report = checking::CheckDisc(*disc, catalogue::WalkDisc(*disc), true);
        EXPECT_EQ(SortedFindings(report), expected);
        // The counts are compared apart from the findings, since two reports can hold the same
        // findings and still have read different numbers of lists or pictures.
        EXPECT_EQ(std::tie(report.lists, report.programs, report.screenshotPairs, report.picturesDecoded),
                  std::tie(folderReport.lists, folderReport.programs, folderReport.screenshotPairs,
                           folderReport.picturesDecoded));
    }
}

TEST(DiscImageCheckTest, AnUnreadableImageIsAUsageError)
{
    TempDisc temp;
    // The first file begins with the signature of a ZIP entry and goes on with 64 letters z, so it
    // is taken for an image and then fails to open. The second is not taken for an image at all.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut.zip", "PK\x03\x04" + std::string(64, 'z'), ": the disc image cannot be read: "},
        {"notes.txt", "just text", ": not a folder or a disc image\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = TempDisc::WriteAt(temp.Base() / c.name, c.bytes);
        std::ostringstream out, err;
        EXPECT_EQ(checking::RunDiscCheck(file, false, true, out, err), 2) << c.name;
        EXPECT_EQ(out.str(), "") << c.name;
        // The start of the message is compared, which leaves open the reason that follows "cannot
        // be read: ".
        EXPECT_EQ(err.str().rfind("Cannot check " + file.string() + c.error, 0), 0u) << err.str();
    }
}

}  // namespace
