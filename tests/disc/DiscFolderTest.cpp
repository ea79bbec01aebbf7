// A disc in a folder lists each folder once and answers the rest from the
// listing, as the same disc's image does from its index.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Cp1251.h"
#include "disc/DiscFolder.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"
#include "support/CountingFolderHost.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/ErrorOf.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgrammaLower = "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";  // программа
const std::string kIgryUpper = "\xC8\xC3\xD0\xDB";                           // ИГРЫ

// A disc path resolved as the shell did before it kept its folders' names:
// each component an lstat of the exact name, else a listing and the first
// name in name order that differs only in letter case; the host's own
// stat then says what it names. What the cache must still answer.
struct OneAtATime {
    fs::path host;
    bool fileExists = false;
    bool entryExists = false;
};

std::string HostComponent(const fs::path& dir, const std::string& name)
{
    const std::string exact = base::Cp1251ToUtf8(name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / exact, ec)))
        return exact;
    std::vector<std::string> matches;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return exact;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string hostName = it->path().filename().string();
        const std::string bytes = base::Utf8ToCp1251(hostName);
        if (base::Cp1251ToUtf8(bytes) == hostName && base::Cp1251EqualIgnoringCase(bytes, name))
            matches.push_back(hostName);
    }
    return matches.empty() ? exact : *std::min_element(matches.begin(), matches.end());
}

OneAtATime ResolveOneAtATime(const fs::path& root, const fs::path& currentDir, const std::string& discPath)
{
    const bool rooted = !discPath.empty() && (discPath[0] == '\\' || discPath[0] == '/');
    std::vector<std::string> resolved;
    std::string part;
    for (const char c : discPath + "\\") {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
        } else if (!part.empty() && part != ".") {
            fs::path dir = rooted ? root : currentDir;
            for (const std::string& done : resolved)
                dir /= done;
            resolved.push_back(HostComponent(dir, part));
        }
        part.clear();
    }
    OneAtATime out;
    out.host = rooted ? root : currentDir;
    for (const std::string& done : resolved)
        out.host /= done;
    const bool trailing = !discPath.empty() && (discPath.back() == '\\' || discPath.back() == '/');
    std::error_code ec;
    const fs::file_status status = fs::status(out.host, ec);
    const bool isFile = fs::exists(status) && !fs::is_directory(status);
    out.fileExists = !trailing && isFile;
    out.entryExists = !trailing && fs::exists(fs::symlink_status(out.host, ec)) && !fs::is_directory(status);
    return out;
}

// A disc with every kind of name the rule meets, and links.
void MakeTrickyDisc(const TempDisc& temp, bool withLinks)
{
    const fs::path root = temp.Root();
    TempDisc::WriteAt(root / "Coll/data.txt", "lower");
    TempDisc::WriteAt(root / "Coll/Data.txt", "capital");
    TempDisc::WriteAt(root / "COLL/data.txt", "upper folder");
    TempDisc::WriteAt(root / "coll/other.txt", "lower folder");
    TempDisc::WriteAt(root / "Coll/Программа.txt", "capital");
    TempDisc::WriteAt(root / "Coll/ПРОГРАММА.txt", "upper");
    TempDisc::WriteAt(root / "Coll/ёж", "yo");
    TempDisc::WriteAt(root / "Coll/a\u2603.txt", "unspellable");
    TempDisc::WriteAt(root / "Coll/A?.txt", "question mark");
    TempDisc::WriteAt(root / "Coll/file.sis", "a file, not a folder");
    TempDisc::WriteAt(root / "Coll/Series3/c.sis", "c");
    TempDisc::WriteAt(root / "Coll/Series3/Игры/Game.SIS", "game");
    TempDisc::MakeDirAt(root / "Coll/Old/0042");
    TempDisc::WriteAt(temp.CurrentDir() / "relative.txt", "current folder");
    if (withLinks) {
        TempDisc::WriteAt(root / "Coll/\xC8gra.txt", "Windows-1251 bytes on the host");
        fs::create_symlink("nowhere.sis", root / "Coll/gone.sis");
        fs::create_symlink("data.txt", root / "Coll/link.sis");
        fs::create_directory_symlink("Series3", root / "Coll/DirLink");
        TempDisc::MakeFifoAt(root / "Coll/pipe");
    }
}

const std::vector<std::string>& TrickyPaths()
{
    static const std::vector<std::string> paths = {
        "\\Coll\\data.txt",
        "\\Coll\\Data.txt",
        "\\coll\\DATA.TXT",
        "\\cOLL\\data.txt",
        "\\COLL\\data.txt",
        "\\coll\\other.txt",
        "\\Coll\\other.txt",
        "\\Coll\\" + kProgrammaLower + ".txt",
        "\\Coll\\\xA8\xC6",
        "\\Coll\\a?.txt",
        "\\Coll\\A?.txt",
        "\\Coll\\\xC8gra.txt",
        "\\Coll\\file.sis",
        "\\Coll\\file.sis\\below.txt",
        "\\COLL\\series3\\" + kIgryUpper + "\\game.sis",
        "\\Coll\\series3\\" + kIgryUpper + "\\game.sis",
        "\\Coll\\Series3\\..\\data.txt",
        "\\..\\..\\Coll\\data.txt",
        "\\Coll\\missing\\..\\data.txt",
        "\\Coll\\Missing\\x.txt",
        "\\Coll\\data.txt\\",
        "\\Coll\\",
        "\\Coll/",
        "\\Coll",
        "\\Coll\\Old\\0042\\",
        "\\Coll\\\\.\\data.txt",
        "\\",
        "",
        "relative.txt",
        "RELATIVE.TXT",
        "\\Coll\\gone.sis",
        "\\Coll\\GONE.SIS",
        "\\Coll\\link.sis",
        "\\Coll\\dirlink\\c.sis",
        "\\Coll\\DirLink\\",
        "\\Coll\\pipe",
    };
    return paths;
}

TEST(DiscFolderTest, ResolvesAsOneComponentAtATimeDid)
{
    TempDisc temp;
    MakeTrickyDisc(temp, true);
    const disc::DiscRoot disc = temp.Disc();
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : TrickyPaths()) {
            SCOPED_TRACE(base::Cp1251ToUtf8(path) + (round ? " (again)" : ""));
            const OneAtATime was = ResolveOneAtATime(temp.Root(), temp.CurrentDir(), path);
            EXPECT_EQ(disc.HostPath(path), was.host);
            EXPECT_EQ(disc.FileExists(path), was.fileExists);
            EXPECT_EQ(disc.EntryExists(path), was.entryExists);
        }
    }
    // A few the table must hold, whatever the old way said.
    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\DATA.TXT"), catalogue::Lines{"capital"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\cOLL\\data.txt"), catalogue::Lines{"upper folder"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\" + kProgrammaLower + ".txt"), catalogue::Lines{"upper"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\a?.txt"), catalogue::Lines{"question mark"});
    EXPECT_EQ(disc.HostPath("\\Coll\\\xC8gra.txt"), temp.Root() / "Coll" / "Иgra.txt");
    EXPECT_TRUE(disc.EntryExists("\\Coll\\GONE.SIS"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\GONE.SIS"));
    EXPECT_EQ(test_support::ErrorOf<base::ShellError>([&] { catalogue::LoadLines(disc, "\\Coll\\GONE.SIS"); }),
              "Cannot open file \\Coll\\GONE.SIS");
}

// Whatever is asked, and however often, each folder is listed once, and no
// path is asked of the host twice: only a link's target kind is asked at all.
TEST(DiscFolderTest, EachFolderIsListedOnceAndNothingIsAskedTwice)
{
    TempDisc temp;
    MakeTrickyDisc(temp, true);
    const auto host = std::make_shared<CountingFolderHost>();
    const disc::DiscRoot disc(temp.Root(), temp.CurrentDir(), OpenDiscFolder(temp.Root(), host));
    const auto askEverything = [&] {
        for (const std::string& path : TrickyPaths()) {
            // The current folder is no part of the disc, nor is the root an
            // entry of one of its folders.
            if (path.empty() || path[0] != '\\' || path == "\\")
                continue;
            const fs::path found = disc.HostPath(path);
            disc.FileExists(path);
            disc.EntryExists(path);
            disc.Files().KindOf(found);
            disc.Files().Exists(found);
            std::vector<disc::DiscFiles::Entry> entries;
            disc.Files().List(found, entries);
        }
    };
    askEverything();
    const CountingFolderHost::Counts lists = host->Lists();
    EXPECT_EQ(CountingFolderHost::MostOften(lists), 1);
    for (const char* folder : {"", "/Coll", "/COLL", "/coll", "/Coll/Series3", "/Coll/Series3/Игры", "/Coll/Old"})
        EXPECT_EQ(lists.count(temp.Root().native() + folder), 1u) << folder;
    EXPECT_LE(CountingFolderHost::MostOften(host->Kinds()), 1);
    for (const auto& [path, times] : host->Kinds())
        EXPECT_NE(path.find(temp.Root().native()), std::string::npos) << path;
    EXPECT_TRUE(host->Existences().empty());

    const int calls = host->Calls();
    askEverything();
    EXPECT_EQ(host->Calls(), calls) << "the second round asked the host again";
}

TEST(DiscFolderTest, AFolderThatCannotBeListedIsAskedOfTheHost)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "Coll/data.txt", "x");
    TempDisc::WriteAt(temp.Root() / "Coll/Series3/c.sis", "c");
    const auto host = std::make_shared<CountingFolderHost>();
    host->RefuseToList(temp.Root() / "Coll");
    const disc::DiscRoot disc(temp.Root(), temp.CurrentDir(), OpenDiscFolder(temp.Root(), host));
    // Exact names are still found, as an lstat finds them; a name differing
    // in case is not.
    EXPECT_TRUE(disc.FileExists("\\Coll\\data.txt"));
    EXPECT_TRUE(disc.EntryExists("\\Coll\\data.txt"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\DATA.TXT"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\Series3"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\series3\\c.sis"));
    // Below it, a folder that can be listed matches as ever.
    EXPECT_TRUE(disc.FileExists("\\coll\\Series3\\C.SIS"));
    EXPECT_EQ(disc.HostPath("\\coll\\Series3\\C.SIS"), temp.Root() / "Coll/Series3/c.sis");
    EXPECT_EQ(host->Lists()[(temp.Root() / "Coll").native()], 1);
}

// What was listed stands while it holds: a file gone since fails to open as
// a file that cannot be read does, and that failure drops what was listed,
// as Forget does.
TEST(DiscFolderTest, WhatWasListedStandsUntilAReadFailsOrItIsForgotten)
{
    TempDisc temp;
    temp.Write("\\Coll\\data.txt", "Chess\r\nchess.bmp\r\n");
    const disc::DiscRoot disc = temp.Disc();
    ASSERT_TRUE(disc.FileExists("\\Coll\\data.txt"));
    fs::remove(temp.Host("\\Coll\\data.txt"));
    temp.Write("\\Coll\\new.sis", "new");
    EXPECT_TRUE(disc.FileExists("\\coll\\data.txt"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\new.sis"));
    EXPECT_EQ(test_support::ErrorOf<base::ShellError>([&] { catalogue::LoadLines(disc, "\\coll\\data.txt"); }),
              "Cannot open file \\coll\\data.txt");
    EXPECT_FALSE(disc.FileExists("\\coll\\data.txt"));
    EXPECT_TRUE(disc.FileExists("\\Coll\\NEW.SIS"));

    temp.Write("\\Coll\\later.sis", "later");
    EXPECT_FALSE(disc.FileExists("\\Coll\\later.sis"));
    disc.Files().Forget();
    EXPECT_TRUE(disc.FileExists("\\Coll\\LATER.SIS"));
}

// A disc whose folder goes from under the shell (moved away, or unmounted,
// which leaves an empty folder in its place) fails every read as a missing
// file, a list and a screenshot alike, and reads again once it is back in
// its place: also the folders first reached while it was gone.
TEST(DiscFolderTest, ADiscThatGoesAndComesBackReadsAgain)
{
    struct Case {
        const char* name;
        bool emptyFolderLeft;
        bool recheckedFirst;  // as the window does before each action
    };
    for (const Case c : {Case{"moved away", false, false}, Case{"unmounted", true, false},
                         Case{"unmounted, checked before the action", true, true}}) {
        SCOPED_TRACE(c.name);
        TempDisc temp;
        temp.Write("\\Coll\\data.txt", "");
        temp.Write("\\EpocList\\Arcade Games.txt", "Chess\r\nchess.sis\r\n");
        temp.Write("\\EpocList\\Card Games.txt", "Tower\r\ntower.sis\r\n");
        temp.Write("\\Images\\chess.bmp", "BM picture");
        const auto host = std::make_shared<CountingFolderHost>();
        const disc::DiscRoot disc(temp.Root(), temp.CurrentDir(), OpenDiscFolder(temp.Root(), host));
        const auto screenshot = [&](std::vector<uint8_t>& bytes) {
            return disc.File("\\images\\CHESS.BMP").Read(1024, bytes);
        };
        ASSERT_EQ(catalogue::LoadLines(disc, "\\epoclist\\arcade games.txt"), (catalogue::Lines{"Chess", "chess.sis"}));

        const fs::path away = temp.Base() / "away";
        fs::rename(temp.Root(), away);
        if (c.emptyFolderLeft)
            fs::create_directory(temp.Root());
        for (int round = 0; round < 2; ++round) {
            // An empty mount point is no disc back: the check before an
            // action keeps the disc's listing, whose reads fail.
            if (c.recheckedFirst)
                disc.Files().Recheck();
            EXPECT_EQ(test_support::ErrorOf<base::ShellError>(
                          [&] { catalogue::LoadLines(disc, "\\epoclist\\card games.txt"); }),
                      "Cannot open file \\epoclist\\card games.txt");
            std::vector<uint8_t> bytes;
            EXPECT_EQ(screenshot(bytes), disc::ReadOutcome::CannotOpen);
            EXPECT_FALSE(disc.FileExists("\\EpocList\\Arcade Games.txt"));
        }

        if (c.emptyFolderLeft)
            fs::remove(temp.Root());
        fs::rename(away, temp.Root());
        // The empty folder was listed while the disc was away: the first
        // read after the disc's return finds the root another folder, fails
        // and drops that listing, unless the check before the action did.
        if (c.recheckedFirst) {
            disc.Files().Recheck();
        } else if (c.emptyFolderLeft) {
            EXPECT_THROW(catalogue::LoadLines(disc, "\\epoclist\\card games.txt"), base::ShellError);
        }
        EXPECT_EQ(catalogue::LoadLines(disc, "\\epoclist\\card games.txt"), (catalogue::Lines{"Tower", "tower.sis"}));
        EXPECT_EQ(catalogue::LoadLines(disc, "\\EPOCLIST\\ARCADE GAMES.TXT"), (catalogue::Lines{"Chess", "chess.sis"}));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(screenshot(bytes), disc::ReadOutcome::Read);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM picture");
        std::vector<disc::DiscFiles::Entry> entries;
        EXPECT_TRUE(disc.Files().List(temp.Root() / "Images", entries));
        EXPECT_EQ(entries.size(), 1u);

        // Back in place, what is listed again is kept again.
        const int calls = host->Calls();
        EXPECT_EQ(catalogue::LoadLines(disc, "\\epoclist\\card games.txt"), (catalogue::Lines{"Tower", "tower.sis"}));
        EXPECT_TRUE(disc.FileExists("\\images\\chess.bmp"));
        EXPECT_EQ(host->Calls(), calls);
    }
}

// A copy of a disc view shares what it listed.
TEST(DiscFolderTest, CopiesShareTheirListings)
{
    TempDisc temp;
    temp.Write("\\Coll\\a.sis", "a");
    const auto host = std::make_shared<CountingFolderHost>();
    const disc::DiscRoot disc(temp.Root(), temp.CurrentDir(), OpenDiscFolder(temp.Root(), host));
    EXPECT_TRUE(disc.FileExists("\\COLL\\A.SIS"));
    const disc::DiscRoot copy = disc;
    const int calls = host->Calls();
    EXPECT_TRUE(copy.FileExists("\\coll\\a.sis"));
    EXPECT_EQ(host->Calls(), calls);
}

std::string Summary(const catalogue::DiscWalk& walk)
{
    std::string text = walk.indexError + "|" + std::to_string(walk.indexImageExists.size()) + "\n";
    for (const catalogue::WalkList& list : walk.lists) {
        text += std::to_string(list.platform) + " " + list.path + " " + list.error + "\n";
        for (const catalogue::WalkProgram& program : list.programs) {
            text += "  " + program.name + " -> " + program.installer.value_or("none") + " " + program.installError;
            for (const std::string& screenshot : program.screenshots)
                text += " " + screenshot;
            for (const std::string& folder : program.oldFolders)
                text += " [" + folder + "]";
            text += "\n";
        }
    }
    return text;
}

void MakeWalkedDisc(const TempDisc& temp)
{
    std::string list;
    std::string index;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        list += "Program " + n + "\r\np" + n + (i % 7 == 0 ? ".SIS" : ".sis") + "\r\n";
        if (i % 11 != 0)
            temp.Write((i % 3 == 0 ? "\\Coll\\Series3\\p" : "\\Coll\\p") + n + ".sis", "x");
        index += "Program " + n + "\r\n" + (i % 5 == 0 ? "P" : "p") + n + ".bmp\r\n";
        if (i % 13 != 0)
            temp.Write("\\images\\p" + n + ".bmp", "x");
    }
    temp.Write("\\EpocList\\Arcade Games.txt", list);
    temp.Write("\\Series3List\\Card Games.txt", list);
    temp.Write("\\EpocList\\Old Soft.txt", "Program 3\r\n\r\nProgram 4\r\n\r\n");
    temp.Write("\\Coll\\Old\\old.txt", "0042 Program 3\r\n0043 Program 3\r\n");
    temp.Write("\\coll\\DATA.TXT", index);
}

// The search index is built on a worker thread while the window reads the
// same disc: readers at once get what one reader alone gets.
TEST(DiscFolderTest, ManyReadersAtOnceGetWhatOneGets)
{
    TempDisc temp;
    MakeWalkedDisc(temp);
    const std::string alone = Summary(catalogue::WalkDisc(temp.Disc()));
    ASSERT_NE(alone.find("Program 299 -> \\Coll\\p299.sis"), std::string::npos) << alone;

    const disc::DiscRoot shared = temp.Disc();
    std::vector<std::string> summaries(6);
    std::vector<std::thread> readers;
    for (std::size_t r = 0; r < summaries.size(); ++r)
        readers.emplace_back([&, r] { summaries[r] = Summary(catalogue::WalkDisc(shared)); });
    for (std::thread& reader : readers)
        reader.join();
    for (const std::string& summary : summaries)
        EXPECT_EQ(summary, alone);
}

// The walk on a folder and on its image, whatever the letter case of the
// names the lists give.
TEST(DiscFolderTest, AFolderAndItsImageWalkAlike)
{
    TempDisc temp;
    MakeWalkedDisc(temp);
    MakeTrickyDisc(temp, false);
    const fs::path zip = temp.Base() / "disc.zip";
    const fs::path iso = temp.Base() / "disc.iso";
    disc_images::ZipFolder(temp.Root(), zip);
    disc_images::MakeIso(temp.Root(), iso);
    const disc::DiscRoot folder = temp.Disc();
    const std::string walked = Summary(catalogue::WalkDisc(folder));
    for (const fs::path& image : {zip, iso}) {
        SCOPED_TRACE(image.filename().string());
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(image, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(Summary(catalogue::WalkDisc(*disc)), walked);
        for (const std::string& path : TrickyPaths()) {
            if (path.empty() || path[0] != '\\')
                continue;
            SCOPED_TRACE(base::Cp1251ToUtf8(path));
            EXPECT_EQ(disc->HostPath(path).lexically_relative(image),
                      folder.HostPath(path).lexically_relative(temp.Root()));
            EXPECT_EQ(disc->FileExists(path), folder.FileExists(path));
            EXPECT_EQ(disc->EntryExists(path), folder.EntryExists(path));
        }
    }
}

}  // namespace
