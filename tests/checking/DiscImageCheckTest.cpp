// The checker reads a disc image as it reads the disc's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "support/DiscImages.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;

namespace {

// The report without its first line, which names the root.
std::string Findings(const std::string& report)
{
    // The line break itself is kept, so both sides of a comparison begin alike. The report must
    // have one: without it find gives npos and substr throws. This suits the text report only, as
    // the JSON does not name the root on its first line.
    return report.substr(report.find('\n'));
}

TEST(DiscImageCheckTest, SampleDiscImagesGiveTheFoldersReport)
{
    TempDisc temp;
    const fs::path images[] = {temp.Base() / "sample.iso", temp.Base() / "joliet.iso", temp.Base() / "sample.zip"};
    // The images are packed from the very folder that is checked below, so the folder's own report
    // can serve as the expected one.
    disc_images::MakeIso(SAMPLE_DISC_DIR, images[0]);
    disc_images::MakeIso(SAMPLE_DISC_DIR, images[1], false);
    disc_images::ZipFolder(SAMPLE_DISC_DIR, images[2]);

    for (const bool json : {false, true}) {
        std::ostringstream folderOut, folderErr;
        // The sample disc has findings, hence status 1 for the folder and the images alike. Each
        // image is measured against this report, so a failure here ends the test.
        ASSERT_EQ(RunDiscCheck(SAMPLE_DISC_DIR, json, true, folderOut, folderErr), 1);
        for (const fs::path& image : images) {
            std::ostringstream out, err;
            EXPECT_EQ(RunDiscCheck(image, json, true, out, err), 1) << image;
            EXPECT_EQ(err.str(), "") << image;
            if (json) {
                std::string expected = folderOut.str();
                const std::string quotedRoot = "\"" + std::string(SAMPLE_DISC_DIR) + "\"";
                // The folder's path is swapped for the image's, after which the reports must agree
                // to the byte. Searching with the quotes finds the path as a whole value; it works
                // as long as neither path has a character that JSON escapes.
                expected.replace(expected.find(quotedRoot), quotedRoot.size(), "\"" + image.string() + "\"");
                EXPECT_EQ(out.str(), expected) << image;
            } else {
                EXPECT_EQ(out.str().rfind("Disc " + image.string() + ": 12 lists, 31 programs", 0), 0u) << out.str();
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
    // The copy goes into a folder of its own and wrap is what gets zipped, so the disc lies below
    // SAMPLE/ in the archive.
    fs::copy(SAMPLE_DISC_DIR, wrap / "SAMPLE", fs::copy_options::recursive);
    const fs::path zip = temp.Base() / "folder.zip";
    disc_images::ZipFolder(wrap, zip);

    std::ostringstream folderOut, folderErr, out, err;
    ASSERT_EQ(RunDiscCheck(SAMPLE_DISC_DIR, false, true, folderOut, folderErr), 1);
    EXPECT_EQ(RunDiscCheck(zip, false, true, out, err), 1) << err.str();
    const std::string said = "The disc is one folder down in the image: SAMPLE/ is read as its top.\n";
    // Must stop the test on failure, as erase would throw if given npos as the position.
    ASSERT_NE(out.str().find(said), std::string::npos) << out.str();
    std::string findings = Findings(out.str());
    // Once this sentence is cut out, the rest must equal the folder's report: apart from the root,
    // it is the only difference.
    findings.erase(findings.find(said), said.size());
    EXPECT_EQ(findings, Findings(folderOut.str()));
    EXPECT_EQ(folderOut.str().find("folder down"), std::string::npos);

    std::ostringstream jsonOut, jsonErr;
    EXPECT_EQ(RunDiscCheck(zip, true, true, jsonOut, jsonErr), 1);
    // JSON carries the folder as a field, without the slash of the text report.
    EXPECT_NE(jsonOut.str().find("\"discFolder\": \"SAMPLE\""), std::string::npos) << jsonOut.str();
}

TEST(DiscImageCheckTest, AnUnreadableImageIsAUsageError)
{
    TempDisc temp;
    // error is what follows the path in the message. cut.zip starts with the ZIP signature PK 03
    // 04, so it is taken for an image and fails on reading; notes.txt is not taken for one at all.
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
        EXPECT_EQ(RunDiscCheck(file, false, true, out, err), 2) << c.name;
        EXPECT_EQ(out.str(), "") << c.name;
        // Only the start of the message is compared, which leaves open the detail after "cannot be
        // read: ".
        EXPECT_EQ(err.str().rfind("Cannot check " + file.string() + c.error, 0), 0u) << err.str();
    }
}

}  // namespace
