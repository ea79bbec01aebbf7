// The scores of every file of the wild corpus (tests/wild/WildCorpus.h), the
// median of each kind and the worst ten: a report to read, not a test.
//
//   QT_QPA_PLATFORM=offscreen build/bench/discshell_wild_report

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "wild/WildCorpus.h"

using namespace wild;

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);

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
    return 0;
}
