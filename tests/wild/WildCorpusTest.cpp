// The wild corpus (wild/WildCorpus.h): the measure, and every file drawn
// like its reference or listed with the reason it is not.
// The scores of every file: build/bench/discshell_wild_report.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "wild/WildCorpus.h"

namespace {

using namespace wild;

// The measure itself: a drawing matches itself and a copy that lost detail,
// and neither nothing nor the drawing moved aside passes for it.
TEST(WildCorpusTest, TheMeasureTellsAMatchFromAMiss)
{
    const QImage reference(QString::fromStdString(Folder() + "/references/emf2svg-test-023.emf.png"));
    ASSERT_FALSE(reference.isNull());
    auto score = [&](const QImage& drawn) {
        Result r;
        r.decoded = r.hasReference = true;
        Score(drawn, reference, r);
        return r;
    };
    const Result same = score(reference);
    EXPECT_EQ(same.similarity, 1.0);
    EXPECT_TRUE(Within(same));
    const QImage blurred = reference.scaled(reference.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(Within(score(blurred)));

    QImage white(reference.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    const Result nothing = score(white);
    EXPECT_TRUE(nothing.blank);
    EXPECT_FALSE(Within(nothing));

    QImage moved = white;
    QPainter painter(&moved);
    painter.drawImage(reference.width() / 2, reference.height() / 2, reference);
    painter.end();
    EXPECT_FALSE(Within(score(moved)));
}

TEST(WildCorpusTest, EveryFileIsDrawnLikeItsReferenceOrListed)
{
    const std::map<std::string, std::string> known = ReadList("known-differences.txt");
    const std::vector<std::string> files = Files();
    ASSERT_GE(files.size(), 100u);
    int compared = 0;
    int refusedByBoth = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Result r = Compare(file);
        const bool listed = known.count(file) > 0;
        if (!r.hasReference) {
            // The reference renderer could not read it: we may refuse it too,
            // or draw it; neither is a difference to list.
            refusedByBoth += r.decoded ? 0 : 1;
            EXPECT_FALSE(listed) << "listed, but it has no reference";
            continue;
        }
        ++compared;
        if (listed) {
            if (Within(r))
                std::printf("now within the tolerance, take it off known-differences.txt: %s (%s)\n", file.c_str(),
                            Describe(r).c_str());
            continue;
        }
        EXPECT_TRUE(Within(r)) << Describe(r);
    }
    // The kinds of file are all there.
    EXPECT_GE(compared, 100);
    EXPECT_GT(refusedByBoth, 0);
    for (const auto& [file, reason] : known) {
        EXPECT_TRUE(std::find(files.begin(), files.end(), file) != files.end()) << "listed but missing: " << file;
        EXPECT_FALSE(reason.empty()) << "listed without a reason: " << file;
    }
}

}  // namespace
