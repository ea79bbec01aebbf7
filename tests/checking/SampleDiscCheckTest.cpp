// The sample disc checks clean but for what it carries on purpose.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "catalogue/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"

namespace {

TEST(SampleDiscCheckTest, FindsOnlyWhatTheDiscShowsOnPurpose)
{
    const DiscRoot disc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const CheckReport report = CheckDisc(disc, WalkDisc(disc), true);

    std::vector<std::string> found;
    for (const Finding& f : report.findings)
        found.push_back(std::string(FindingKey(f.kind)) + " " + f.file + " " + f.message);
    const std::vector<std::string> expected = {
        // The index ends in an empty line: a last name without a picture.
        "odd-index \\coll\\data.txt 37 lines: the last name has no picture line",
        // "Chess" is part of "Chess Classic", so both lines of old.txt match.
        "old-soft-folder \\EpocList\\Old Soft.txt 2 lines of \\Coll\\Old\\old.txt hold the name: 0042, 0043",
        // Chess 3 is a Series3 program: its copy in \Coll\Series3\ is the one opened.
        "unreached-file \\Coll\\chess3.app no list reaches it",
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(report.lists, 12u);
    EXPECT_EQ(report.programs, 31u);
    EXPECT_EQ(report.screenshotPairs, 18u);
}

TEST(SampleDiscCheckTest, ExitsOneForItsFindings)
{
    std::ostringstream out, err;
    EXPECT_EQ(RunDiscCheck(SAMPLE_DISC_DIR, false, true, out, err), 1);
    EXPECT_NE(out.str().find("\n3 problems found.\n"), std::string::npos) << out.str();
}

}  // namespace
