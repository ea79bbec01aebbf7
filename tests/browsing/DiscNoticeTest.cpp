// A disc image replaced by another file while the shell runs: the shell
// reads on from the image it opened, and tells the user once to start again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browsing/MainFormLogic.h"
#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/Fakes.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;

namespace {

std::string ReplacedNotice(const fs::path& image)
{
    return "Образ диска " + image.string() +
           " заменён другим файлом. Программа показывает прежний образ; чтобы открыть новый, запустите её снова.";
}

TEST(DiscNoticeTest, AReplacedImageIsToldOnceAndAFolderOrADeletedImageNever)
{
    TempDisc tmp;
    tmp.Write("\\Coll\\data.txt", "");
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
    const fs::path image = tmp.Base() / "disc.zip";
    disc_images::ZipFolder(tmp.Root(), image);

    enum class Change { None, Deleted, Replaced };
    for (const Change change : {Change::None, Change::Deleted, Change::Replaced}) {
        SCOPED_TRACE(static_cast<int>(change));
        disc_images::ZipFolder(tmp.Root(), image);
        disc::DiscOpening opening = disc::DiscRoot::Open(image, tmp.CurrentDir());
        ASSERT_TRUE(opening.disc.has_value());
        const disc::DiscRoot& disc = *opening.disc;
        FakeMainView view;
        FakeShell shell;
        browsing::MainFormLogic logic(view, disc, shell, "https://publisher.example/");
        EXPECT_EQ(logic.TakeDiscNotice(), "");

        const fs::path replacement = tmp.Base() / "new.zip";
        if (change == Change::Deleted) {
            fs::remove(image);
        } else if (change == Change::Replaced) {
            disc_images::ZipFolder(tmp.Root(), replacement);
            fs::rename(replacement, image);
        }
        const std::string notice = logic.TakeDiscNotice();
        if (change == Change::Replaced) {
            EXPECT_EQ(notice, ReplacedNotice(image));
            EXPECT_EQ(logic.TakeDiscNotice(), "") << "told once";
        } else {
            EXPECT_EQ(notice, "");
        }
        // The image opened still reads, whatever now stands at its path.
        logic.TreeView1Changing("EPOC");
        logic.TreeView1Changing("Games");
        EXPECT_EQ(logic.ListNames(), (catalogue::Lines{"Chess"}));
    }

    // A folder is never replaced.
    const disc::DiscRoot folder = tmp.Disc();
    FakeMainView view;
    FakeShell shell;
    browsing::MainFormLogic logic(view, folder, shell, "https://publisher.example/");
    EXPECT_EQ(logic.TakeDiscNotice(), "");
}

// The host names the image in UTF-8, with letters the disc's code page has
// not (Greek, a sharp s, an emoji): the notice quotes the path whole.
TEST(DiscNoticeTest, AnImagesPathIsToldAsTheHostNamesIt)
{
    TempDisc tmp;
    tmp.Write("\\Coll\\data.txt", "");
    const fs::path folder = tmp.Base() / "Диски Ωμέγα ẞ 😀";
    fs::create_directories(folder);
    const fs::path image = folder / "disc.zip";
    disc_images::ZipFolder(tmp.Root(), image);
    disc::DiscOpening opening = disc::DiscRoot::Open(image, tmp.CurrentDir());
    ASSERT_TRUE(opening.disc.has_value());
    FakeMainView view;
    FakeShell shell;
    browsing::MainFormLogic logic(view, *opening.disc, shell, "https://publisher.example/");

    const fs::path replacement = tmp.Base() / "new.zip";
    disc_images::ZipFolder(tmp.Root(), replacement);
    fs::rename(replacement, image);
    EXPECT_EQ(logic.TakeDiscNotice(), ReplacedNotice(image));
}

}  // namespace
