// Times a program's card: from the choice (the list's click, ListBox1Click)
// to the card painted with the chosen program's name, on a disc of real
// installers (written as the tests write them: an application with its
// information file and a 48-pixel icon, 40 KB to 1.5 MB each) and a
// screenshot for each program, so that the click does its own work first.
// Its floor is the same work done straight: the click's own work (until
// ListBox1Click returns, the screenshot decoded), then the card read and
// painted on the spot: the installer read and its texts made on the calling
// thread (ReadProgramCard), a card widget given them and painted at once,
// with no worker or event loop between. The target is 50 ms. Runs alternate; medians. Run it
// under a display.
//
//   discshell_card_bench [FOLDER]   (the disc is made in FOLDER, else under /tmp)
#include <functional>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "bench/BenchSupport.h"
#include "browsing/ProgramCard.h"
#include "browsing/ShellOpener.h"
#include "catalogue/Lookups.h"
#include "disc/DiscRoot.h"
#include "platform/ListControl.h"
#include "support/DiscRoots.h"
#include "support/InstallerFiles.h"
#include "support/PictureTestFiles.h"
#include "windows/ProgramCardView.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

namespace {

constexpr int kPrograms = 40;
constexpr int kRuns = 31;
constexpr double kTargetMs = 50;

class NoShell : public browsing::ShellOpener {
public:
    void Open(const std::string&, browsing::OpenTarget, browsing::TargetPlace) override {}
    void OpenOr(const std::string&, browsing::OpenTarget, browsing::TargetPlace, std::function<void()>) override {}
};

std::string Name(int n)
{
    return "Program " + std::to_string(100 + n);
}

installer_files::IconPlan Icon(int side, uint32_t seed)
{
    installer_files::IconPlan icon;
    icon.picture = installer_files::BitmapPlan{side, side, 24, true, installer_files::kPlain, {}};
    icon.mask = installer_files::BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back((seed * 2654435761u + static_cast<uint32_t>(x * 7 + y * 13)) & 0xFFFFFF);
            icon.mask.values.push_back((x + y) % 11 == 0 ? 1 : 0);
        }
    return icon;
}

std::string Installer(int n, std::mt19937& random)
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005000u + static_cast<uint32_t>(n);
    aif.captions = {{0x01, Name(n)}, {0x10, Name(n)}};
    aif.icons = {Icon(24, static_cast<uint32_t>(n)), Icon(48, static_cast<uint32_t>(n))};
    installer_files::Bytes application(40000 + random() % 1500000);
    for (uint8_t& byte : application)
        byte = static_cast<uint8_t>(random());
    installer_files::InstallerPlan plan;
    plan.uid = aif.uid;
    plan.languages = {0x01, 0x10};
    plan.names = {Name(n), Name(n)};
    plan.major = 1;
    plan.minor = static_cast<uint16_t>(n % 100);
    plan.files = {
        {0, 0, "p.app", "!:\\System\\Apps\\P\\p.app", {application}},
        {0, 0, "p.aif", "!:\\System\\Apps\\P\\p.aif", {installer_files::AifFile(aif)}},
        {0, 0, "p.rsc", "!:\\System\\Apps\\P\\p.rsc", {installer_files::Bytes(3000, 0x5A)}},
    };
    const installer_files::Bytes bytes = installer_files::InstallerBytes(plan);
    return std::string(bytes.begin(), bytes.end());
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Notes when a label paints showing a given text.
class PaintWatch : public QObject {
public:
    QString wanted;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && static_cast<QLabel*>(watched)->text() == wanted)
            painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::WorkFolder work(argc, argv, "card-bench");
    const std::filesystem::path root = work.Entry("disc");
    std::mt19937 random(11);
    std::string list;
    std::string index;
    for (int n = 0; n < kPrograms; ++n) {
        list += Name(n) + "\r\np" + std::to_string(n) + ".sis\r\n";
        index += Name(n) + "\r\np" + std::to_string(n) + ".bmp\r\n";
        bench::WriteFile(root / "Coll" / ("p" + std::to_string(n) + ".sis"), Installer(n, random));
        bench::WriteFile(root / "images" / ("p" + std::to_string(n) + ".bmp"),
                         picture_tests::SolidBmp(320, 240, 0x204060u + static_cast<uint32_t>(n)));
    }
    bench::WriteFile(root / "coll" / "data.txt", index);
    bench::WriteFile(root / "EpocList" / "EPOC.txt", list);

    disc::DiscRoot disc = test_support::FolderDisc(root, root);
    NoShell shell;
    TForm1 form(disc, shell, "https://www.example.com/");
    TForm2 form2(&form);
    form.Logic().Form2 = &form2;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    form.Logic().Image5Click();
    form.SelectNode({0});
    QApplication::processEvents();

    PaintWatch watch;
    form.Card->NameLabel()->installEventFilter(&watch);

    // The floor's card, beside the window, of the same size and font.
    ProgramCardView floorCard;
    floorCard.setFont(form.font());
    floorCard.resize(form.Card->size());
    floorCard.show();
    if (!QTest::qWaitForWindowExposed(&floorCard))
        return 1;

    std::vector<double> choice;
    std::vector<double> click;
    std::vector<double> floor;
    // The list as the category's choice read it, once, as the window keeps it.
    const auto epocList =
        std::make_shared<const catalogue::Lines>(catalogue::CategoryListLines(disc, "\\EpocList\\EPOC.txt"));
    for (int run = 0; run < kRuns; ++run) {
        // A different program each run, its file read anew (from the cache).
        const int row = (run * 7) % kPrograms;
        const std::string name = Name(row);

        watch.wanted = QString::fromStdString(name);
        watch.painted = false;
        form.SelectListRow(static_cast<std::size_t>(row));
        bench::Clock::time_point start = bench::Clock::now();
        form.Logic().ListBox1Click();
        const double clickMs = bench::MillisecondsSince(start);
        while (!watch.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (bench::MillisecondsSince(start) > 10000) {
                std::fprintf(stderr, "no card for %s\n", name.c_str());
                return 1;
            }
        }
        choice.push_back(bench::MillisecondsSince(start));

        start = bench::Clock::now();
        floorCard.SetCard(browsing::ReadProgramCard(disc, {1, false, epocList, name, {}}));
        floorCard.repaint();
        click.push_back(clickMs);
        floor.push_back(clickMs + bench::MillisecondsSince(start));
        QApplication::processEvents();
    }

    const double figure = Median(choice);
    const double floorFigure = Median(floor);
    std::printf("%d programs' installers (40 KB to 1.5 MB), median of %d runs\n", kPrograms, kRuns);
    std::printf("choice (ListBox1Click) to card painted      %6.1f ms   target %.0f ms: %s\n", figure, kTargetMs,
                figure <= kTargetMs ? "met" : "MISSED");
    std::printf(
        "floor: the click, then the card read and\n"
        "       painted on the spot                  %6.1f ms   ratio %.2fx\n",
        floorFigure, figure / floorFigure);
    std::printf("  of which the click's own work             %6.1f ms\n", Median(click));
    return 0;
}
