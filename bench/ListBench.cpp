// Times a category of 20,000 programs reaching the screen: the program list
// given the names as the disc has them (Windows-1251 bytes, in list-file
// order) until it has painted. Its floor is a plain QListWidget doing the
// same work its own way: the names decoded, added in one addItems call,
// sorted by the widget itself, painted. A second line shows the widget's
// bare cost: the names given already decoded and sorted. Runs alternate;
// medians. Run it under a display.
//
//   discshell_list_bench
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>

#include "bench/BenchSupport.h"
#include "base/Cp1251.h"
#include "base/ListOrder.h"
#include "platform/ListControl.h"
#include "platform/ShellFont.h"

namespace {

constexpr int kNames = 20000;
constexpr int kRuns = 15;

// Names like a large category's: a word or two of Latin or Cyrillic letters
// in either case, a number, in no order.
std::vector<std::string> MakeNames()
{
    std::mt19937 random(7);
    const std::string latin = "abcdefghijklmnopqrstuvwxyz";
    auto letter = [&](bool cyrillic, bool upper) {
        const int i = static_cast<int>(random() % 26);
        if (cyrillic)
            return static_cast<char>((upper ? 0xC0 : 0xE0) + i);
        return static_cast<char>(upper ? latin[i] - 32 : latin[i]);
    };
    std::vector<std::string> names;
    for (int n = 0; n < kNames; ++n) {
        const bool cyrillic = random() % 2 == 0;
        std::string name;
        for (int word = 0; word < 1 + static_cast<int>(random() % 2); ++word) {
            if (word > 0)
                name += ' ';
            const int size = 3 + static_cast<int>(random() % 8);
            for (int i = 0; i < size; ++i)
                name += letter(cyrillic, i == 0 || random() % 9 == 0);
        }
        name += ' ' + std::to_string(random() % 1000);
        names.push_back(name);
    }
    return names;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::vector<std::string> names = MakeNames();

    // The floor's list is given the names already in the list's order.
    QStringList shown;
    for (std::size_t index : base::ListOrderOf(names))
        shown << QString::fromStdString(base::Cp1251ToUtf8(names[index]));

    QWidget window;
    window.resize(800, 600);
    window.setFont(platform::ShellFont());
    auto* list = new platform::ListControl(&window);
    list->setGeometry(10, 10, 318, 443);
    auto* floor = new QListWidget(&window);
    floor->setGeometry(400, 10, 318, 443);
    floor->setUniformItemSizes(true);
    auto* bare = new QListWidget(&window);
    bare->setGeometry(400, 10, 318, 443);
    bare->setUniformItemSizes(true);
    window.show();
    app.processEvents();

    std::vector<double> listTimes, floorTimes, bareTimes;
    for (int run = 0; run < kRuns; ++run) {
        list->clear();
        floor->clear();
        bare->clear();
        bare->hide();
        floor->show();
        app.processEvents();

        auto start = bench::Clock::now();
        list->SetItems(names);
        list->viewport()->repaint();
        listTimes.push_back(bench::MillisecondsSince(start));

        start = bench::Clock::now();
        QStringList decoded;
        decoded.reserve(kNames);
        for (const std::string& name : names)
            decoded << QString::fromStdString(base::Cp1251ToUtf8(name));
        floor->addItems(decoded);
        floor->sortItems();
        floor->viewport()->repaint();
        floorTimes.push_back(bench::MillisecondsSince(start));

        floor->hide();
        bare->show();
        start = bench::Clock::now();
        bare->addItems(shown);
        bare->viewport()->repaint();
        bareTimes.push_back(bench::MillisecondsSince(start));
    }
    const double mine = Median(listTimes);
    const double least = Median(floorTimes);
    const double widget = Median(bareTimes);
    std::printf("%d names, median of %d runs\n", kNames, kRuns);
    std::printf("program list, bytes to painted              %8.1f ms\n", mine);
    std::printf("floor: QListWidget decodes, sorts, paints   %8.1f ms   ratio %.2fx\n", least, mine / least);
    std::printf("bare widget: sorted text added, painted     %8.1f ms   ratio %.2fx\n", widget, mine / widget);
    return 0;
}
