#pragma once

// The shelf the shelf's tests read, made in a folder of their own named
// ShelfTest-* (the fault shim counts every read below its shelf/ folder,
// tests/shelf/CMakeLists.txt):
//
//   changed.iso         the sample disc with Card Tower's installer another
//                       release of it (version 1.100, newer than 1.15 as a
//                       number, older as text); label CHANGED
//   damaged.iso         the sample disc's image cut short: it cannot be read
//   more/other-folder/  the other disc, as a folder, below a folder holding no disc
//   other.iso           the other disc: Star Map, of Card Tower's UID, and Tide
//                       Table and Moon Phase, of one UID between them; label OTHER
//   sample.iso          the sample disc; label SAMPLE
//   zipped.zip          the sample disc one folder down (SampleDisc/)
//   notes.txt, empty/   neither an image nor a disc: not on the shelf

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/TempFolder.h"

namespace test_shelf {

constexpr uint32_t kCardTowerUid = 0x1000A5C2;
constexpr uint32_t kTidesUid = 0x10BEEF00;
const std::string kCardTowerRu = "\xCA\xE0\xF0\xF2\xEE\xF7\xED\xE0\xFF \xE1\xE0\xF8\xED\xFF";  // Карточная башня
const std::string kStarMapRu = "\xC7\xE2\xB8\xE7\xE4\xED\xE0\xFF \xEA\xE0\xF0\xF2\xE0";  // Звёздная карта

inline std::string Installer(uint32_t uid, std::vector<std::string> names, uint16_t major, uint16_t minor, uint8_t fill)
{
    installer_files::InstallerPlan plan;
    plan.uid = uid;
    plan.languages = names.size() == 2 ? std::vector<uint16_t>{0x01, 0x10} : std::vector<uint16_t>{0x01};
    plan.names = std::move(names);
    plan.major = major;
    plan.minor = minor;
    plan.files = {{0, 0, "prog.app", "!:\\System\\Apps\\Prog\\Prog.app", {installer_files::Bytes(64, fill)}}};
    const installer_files::Bytes bytes = installer_files::InstallerBytes(plan);
    return std::string(bytes.begin(), bytes.end());
}

// Card Tower as changed.iso carries it.
inline std::string CardTowerRelease(uint16_t minor)
{
    return Installer(kCardTowerUid, {"Card Tower", kCardTowerRu}, 1, minor, 0x77);
}

inline void Write(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    disc_images::WriteAll(file, bytes);
}

// The other disc: three programs in one list.
inline void MakeOtherDisc(const std::filesystem::path& root)
{
    Write(root / "EpocList" / "Maps.txt",
          "Star Map\r\nstarmap.sis\r\nTide Table\r\ntide.sis\r\nMoon Phase\r\nmoon.sis\r\n");
    Write(root / "Coll" / "data.txt", "");
    Write(root / "Coll" / "starmap.sis", Installer(kCardTowerUid, {"Star Map", kStarMapRu}, 2, 0, 0x31));
    Write(root / "Coll" / "tide.sis", Installer(kTidesUid, {"Tide Table"}, 1, 9, 0x32));
    Write(root / "Coll" / "moon.sis", Installer(kTidesUid, {"Moon Phase"}, 1, 10, 0x33));
}

// The sample disc copied to `root` with Card Tower's installer another.
inline void MakeChangedDisc(const std::filesystem::path& root, uint16_t minor)
{
    std::filesystem::create_directories(root.parent_path());
    std::filesystem::copy(SAMPLE_DISC_DIR, root, std::filesystem::copy_options::recursive);
    Write(root / "Coll" / "cardtower.sis", CardTowerRelease(minor));
}

class TestShelf {
public:
    TestShelf()
    {
        namespace fs = std::filesystem;
        const fs::path shelf = Shelf();
        const fs::path work = base_ / "work";
        fs::create_directories(shelf);
        disc_images::MakeIso(SAMPLE_DISC_DIR, shelf / "sample.iso", true, "SAMPLE");
        MakeChangedDisc(work / "changed", 100);
        disc_images::MakeIso(work / "changed", shelf / "changed.iso", true, "CHANGED");
        MakeOtherDisc(shelf / "more" / "other-folder");
        disc_images::MakeIso(shelf / "more" / "other-folder", shelf / "other.iso", true, "OTHER");
        fs::create_directories(work / "wrap");
        fs::copy(SAMPLE_DISC_DIR, work / "wrap" / "SampleDisc", fs::copy_options::recursive);
        disc_images::ZipFolder(work / "wrap", shelf / "zipped.zip");
        Write(shelf / "damaged.iso", disc_images::ReadAll(shelf / "sample.iso").substr(0, 100000));
        Write(shelf / "notes.txt", "not a disc\n");
        fs::create_directories(shelf / "empty");
    }
    const std::filesystem::path& Base() const { return base_; }
    std::filesystem::path Shelf() const { return base_ / "shelf"; }
    std::filesystem::path LibraryFile() const { return base_ / "cache" / "shelf.sqlite"; }

    // changed.iso made again with Card Tower of another minor version.
    void ChangeImage(uint16_t minor) const
    {
        const std::filesystem::path again = base_ / "work" / ("again-" + std::to_string(minor));
        MakeChangedDisc(again, minor);
        disc_images::MakeIso(again, base_ / "work" / "changed.iso", true, "CHANGED");
        std::filesystem::rename(base_ / "work" / "changed.iso", Shelf() / "changed.iso");
    }

private:
    TempFolder folder_{"ShelfTest-"};
    const std::filesystem::path base_ = folder_.Path();
};

}  // namespace test_shelf
