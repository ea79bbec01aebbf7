// The sample disc checks clean but for what it carries on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "support/DiscRoots.h"

namespace {

// Whether a file named as an installer starts as no installer of any kind
// does: an EPOC installer has its third UID at byte 8, a SIBO program its own
// 16-byte header. The disc's program for the PC, its archive and its manual
// are named as what they are.
bool IsPlaceholder(const std::string& discPath, const std::string& bytes)
{
    const std::string extension = discPath.substr(discPath.size() - std::min<std::size_t>(discPath.size(), 4));
    if (extension != ".sis" && extension != ".app")
        return false;
    const bool epoc = bytes.size() >= 12 && bytes.compare(8, 4, "\x19\x04\x00\x10", 4) == 0;
    const bool sibo = bytes.size() >= 16 && (bytes.compare(0, 16, std::string("OPLObjectFile**\0", 16)) == 0 ||
                                             bytes.compare(0, 16, std::string("ImageFileType**\0", 16)) == 0);
    return !epoc && !sibo;
}

// The disc's installers may still be one-line texts standing for real ones:
// each that a list opens is reported once, in the order the lists reach it,
// as no installer; a real one is not.
std::vector<std::string> PlaceholderFindings(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk)
{
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const catalogue::WalkList& list : walk.lists) {
        for (const catalogue::WalkProgram& program : list.programs) {
            if (!program.installer || !seen.insert(disc.HostPath(*program.installer).string()).second)
                continue;
            std::ifstream in(disc.HostPath(*program.installer), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A placeholder is a line of text.
            if (IsPlaceholder(*program.installer, bytes))
                found.push_back("not-an-installer " + base::Cp1251ToUtf8(*program.installer) +
                                " neither an EPOC installer nor a SIBO program but a plain text (" +
                                std::to_string(bytes.size()) + " bytes)");
        }
    }
    return found;
}

TEST(SampleDiscCheckTest, FindsOnlyWhatTheDiscShowsOnPurpose)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true);

    std::vector<std::string> found;
    for (const checking::Finding& f : report.findings) {
        if (FindingSeverity(f.kind) == checking::Severity::Problem)
            found.push_back(std::string(FindingKey(f.kind)) + " " + f.file + " " + f.message);
    }
    std::vector<std::string> expected = PlaceholderFindings(disc, walk);
    expected.insert(expected.end(), {
                                        // The index ends in an empty line: a last name without a picture.
                                        "odd-index \\coll\\data.txt 37 lines: the last name has no picture line",
                                        // "Chess" is part of "Chess Classic", so both lines of old.txt match.
                                        "old-soft-folder \\EpocList\\Old Soft.txt 2 lines of \\Coll\\Old\\old.txt "
                                        "hold the name: 0042, 0043",
                                        // Chess 3 is a Series3 program: its copy in \Coll\Series3\ is the one opened.
                                        "unreached-file \\Coll\\chess3.app no list reaches it",
                                    });
    EXPECT_EQ(found, expected);
    EXPECT_EQ(report.lists, 21u);
    EXPECT_EQ(report.programs, 40u);
    EXPECT_EQ(report.screenshotPairs, 18u);
    // Every installer the lists open, each once: 31 files for 35 programs.
    EXPECT_EQ(report.installers.size(), 31u);

    // And the notes it carries on purpose: what is no handheld's file, and a
    // requisite no installer of the disc is.
    std::vector<std::string> notes;
    for (const checking::Finding& f : report.findings) {
        if (FindingSeverity(f.kind) == checking::Severity::Note)
            notes.push_back(std::string(FindingKey(f.kind)) + " " + f.file);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "not-a-handheld-file \\Coll\\pcsync.exe", "not-a-handheld-file \\Coll\\tiles.zip",
                         "not-a-handheld-file \\Coll\\manual.pdf", "missing-requisite \\Coll\\mailcheck.sis"}));
}

TEST(SampleDiscCheckTest, ExitsOneForItsFindings)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const std::size_t problems = 3 + PlaceholderFindings(disc, catalogue::WalkDisc(disc)).size();
    std::ostringstream out, err;
    EXPECT_EQ(checking::RunDiscCheck(SAMPLE_DISC_DIR, false, true, out, err), 1);
    EXPECT_NE(out.str().find("\n" + std::to_string(problems) + " problems found"), std::string::npos) << out.str();
}

}  // namespace
