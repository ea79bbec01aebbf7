#pragma once

// The pictures of tests/data/wild, collected from other projects' test
// suites, drawn by this program and compared with the references other
// programs rendered of them once (tests/data/wild/regenerate-references.sh).
//
// The comparison is coarse on purpose: both drawings are shrunk to 64 x 64
// greys, so antialiasing and other fonts weigh little, while a missing or
// misplaced drawing weighs a lot. A file we cannot draw within the tolerance
// is listed with the reason in known-differences.txt; a file neither we nor
// the reference can read is an expected refusal.

#include <QImage>

#include <map>
#include <string>
#include <vector>

namespace wild {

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

// The corpus folder, its files' names in order, and a list of it
// ("known-differences.txt": file name to reason).
std::string Folder();
std::vector<std::string> Files();
std::map<std::string, std::string> ReadList(const std::string& listName);

// Fills in the scores of a drawing against its reference.
void Score(const QImage& drawn, const QImage& reference, Result& r);
// Draws one file of the corpus and scores it against its reference.
Result Compare(const std::string& file);
bool Within(const Result& r);
std::string Describe(const Result& r);

}  // namespace wild
