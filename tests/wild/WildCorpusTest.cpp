// The pictures of tests/data/wild, collected from other projects' test
// suites, drawn by this program and compared with the references other
// programs rendered of them once (tests/data/wild/regenerate-references.sh).
//
// The comparison is coarse on purpose: both drawings are shrunk to 64 x 64
// greys, so antialiasing and other fonts weigh little, while a missing or
// misplaced drawing weighs a lot. A file we cannot draw within the tolerance
// is listed with the reason in known-differences.txt; a file neither we nor
// the reference can read is an expected refusal.
//
// The scores of every file:
//   WildCorpusTest --gtest_also_run_disabled_tests --gtest_filter='*Report*'

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/Picture.h"
#include "platform/painting/MetafilePainter.h"
#include "platform/painting/ToQImage.h"

namespace fs = std::filesystem;

namespace {

// Below this, a drawing differs from its reference beyond antialiasing and
// font differences.
inline constexpr double kMinSimilarity = 0.88;

struct Result {
    std::string file;
    std::string kind;  // "bmp", "ico", "jpeg", "emf", "wmf"
    bool hasReference = false;
    bool decoded = false;  // false: we refused it ("error" says how)
    std::string error;
    double similarity = 0;  // 1 - mean absolute grey difference at 64 x 64
    double ink = 0;         // our drawing's share of pixels off the white background
    double referenceInk = 0;
    bool blank = false;  // next to nothing drawn where the reference has a drawing
};

constexpr int kSide = 64;
constexpr int kInkBelow = 224;  // a grey darker than this is drawing, not background

std::string KindOf(const std::string& file)
{
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".jpg" || ext == ".jpeg")
        return "jpeg";
    if (ext == ".cur")
        return "ico";
    return ext.empty() ? "" : ext.substr(1);
}

QImage Grey(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

double InkOf(const QImage& grey)
{
    int ink = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            ink += grey.constScanLine(y)[x] < kInkBelow ? 1 : 0;
    return static_cast<double>(ink) / (grey.width() * grey.height());
}

// The picture drawn on white at `size`: a metafile played into the whole
// rectangle, a raster picture scaled to it.
QImage Draw(pictures::Picture& picture, const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    if (picture.Empty())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const pictures::Metafile* records = picture.Records()) {
        PaintMetafile(painter, *records, QRect(QPoint(0, 0), size));
    } else if (const pictures::Image* pixels = picture.Pixels()) {
        painter.drawImage(QRect(QPoint(0, 0), size), ToQImage(*pixels));
    }
    return canvas;
}

std::string Folder()
{
    return (fs::path(PICTURE_TESTDATA_DIR) / ".." / "wild").lexically_normal().string();
}

std::vector<std::string> Files()
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(Folder()) / "files"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> ReadList(const std::string& listName)
{
    std::map<std::string, std::string> list;
    std::ifstream in(fs::path(Folder()) / listName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string file;
        fields >> file;
        std::string reason;
        std::getline(fields >> std::ws, reason);
        list[file] = reason;
    }
    return list;
}

// Fills in the scores of a drawing against its reference.
void Score(const QImage& drawn, const QImage& reference, Result& r)
{
    const QImage ours = Grey(drawn);
    const QImage theirs = Grey(reference);
    r.ink = InkOf(ours);
    r.referenceInk = InkOf(theirs);
    double difference = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            difference += std::abs(ours.constScanLine(y)[x] - theirs.constScanLine(y)[x]);
    r.similarity = 1.0 - difference / (255.0 * kSide * kSide);
    r.blank = r.referenceInk > 0.02 && r.ink < r.referenceInk / 4;
}

Result Compare(const std::string& file)
{
    Result r;
    r.file = file;
    r.kind = KindOf(file);
    const fs::path path = fs::path(Folder()) / "files" / file;
    const QImage reference(QString::fromStdString((fs::path(Folder()) / "references" / (file + ".png")).string()));
    r.hasReference = !reference.isNull();
    QImage drawn;
    try {
        std::unique_ptr<pictures::Picture> picture = pictures::LoadPicture(file, path);
        const QSize size = r.hasReference
                               ? reference.size()
                               : QSize(std::clamp(picture->Width(), 1, 256), std::clamp(picture->Height(), 1, 256));
        drawn = Draw(*picture, size);
        r.decoded = true;
    } catch (const std::exception& error) {
        r.error = error.what();
        return r;
    }
    if (r.hasReference)
        Score(drawn, reference, r);
    else
        r.ink = InkOf(Grey(drawn));
    return r;
}

bool Within(const Result& r)
{
    return r.decoded && r.hasReference && !r.blank && r.similarity >= kMinSimilarity;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Describe(const Result& r)
{
    char line[200];
    if (!r.decoded)
        std::snprintf(line, sizeof line, "refused (%s)%s", r.error.c_str(), r.hasReference ? "" : ", no reference");
    else if (!r.hasReference)
        std::snprintf(line, sizeof line, "drawn, no reference");
    else
        std::snprintf(line, sizeof line, "similarity %.3f, ink %.3f of the reference's %.3f%s", r.similarity, r.ink,
                      r.referenceInk, r.blank ? ", BLANK" : "");
    return line;
}

// The measure itself: a drawing matches itself and a copy that lost detail,
// and neither nothing nor the drawing moved aside passes for it.
TEST(WildCorpus, TheMeasureTellsAMatchFromAMiss)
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

TEST(WildCorpus, EveryFileIsDrawnLikeItsReferenceOrListed)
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

// The scores of every file, the median of each kind and the worst ten.
TEST(WildCorpus, DISABLED_Report)
{
    const std::map<std::string, std::string> known = ReadList("known-differences.txt");
    std::map<std::string, std::vector<double>> byKind;
    std::vector<Result> results;
    for (const std::string& file : Files()) {
        const Result r = Compare(file);
        std::printf("%-70s %-5s %s%s\n", file.c_str(), r.kind.c_str(), Describe(r).c_str(),
                    known.count(file) ? "  [known]" : "");
        if (r.decoded && r.hasReference)
            byKind[r.kind].push_back(r.blank ? 0 : r.similarity);
        results.push_back(r);
    }
    std::printf("\nkind   files  median  within\n");
    for (const auto& [kind, scores] : byKind) {
        const auto within =
            std::count_if(results.begin(), results.end(), [&](const Result& r) { return r.kind == kind && Within(r); });
        std::printf("%-5s  %5zu  %.3f   %ld\n", kind.c_str(), scores.size(), Median(scores), static_cast<long>(within));
    }
    std::vector<Result> compared;
    std::copy_if(results.begin(), results.end(), std::back_inserter(compared),
                 [](const Result& r) { return r.hasReference; });
    std::sort(compared.begin(), compared.end(), [](const Result& a, const Result& b) {
        const double sa = a.decoded && !a.blank ? a.similarity : -1;
        const double sb = b.decoded && !b.blank ? b.similarity : -1;
        return sa < sb;
    });
    std::printf("\nworst ten:\n");
    for (size_t i = 0; i < compared.size() && i < 10; ++i)
        std::printf("  %-70s %s\n", compared[i].file.c_str(), Describe(compared[i]).c_str());
}

}  // namespace
