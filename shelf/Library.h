#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shelf/ShelfDisc.h"

// The shelf's library: every disc read, kept between runs in one SQLite
// database in the user's cache folder, by its host path, with the
// fingerprint it had when read (ShelfDisc.h). Used from one thread.
namespace shelf {

class Library {
public:
    // shelf.sqlite in the program's cache folder (base::CacheFolder).
    static std::filesystem::path DefaultFile();

    // Opens the library in `file`, making it (and its folder) when there is
    // none. A file that is not a library of this version (another
    // version's, another program's database, no database at all) or that is
    // damaged is removed and made anew (Rebuilt). When none can be opened or
    // made (a folder that cannot be written), it keeps nothing and says why
    // (Problem), and every shelf is read whole.
    explicit Library(std::filesystem::path file);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::filesystem::path& File() const { return file_; }
    bool Usable() const;
    // True once the library was found damaged or not one of this version and
    // made anew, at the start or on the way.
    bool Rebuilt() const { return rebuilt_; }
    // Why it keeps nothing now, or why it could not keep a disc; empty when
    // all went well.
    const std::string& Problem() const { return problem_; }

    struct Kept {
        DiscKind kind = DiscKind::None;
        Fingerprint fingerprint;
    };
    // The discs kept whose paths are below `folder`, or are the folder, by path. Nothing when
    // the library is damaged (it is made anew) or cannot be read.
    std::map<std::string, Kept> KeptBelow(const std::filesystem::path& folder);
    // A disc kept, whole; nothing when it is not kept, or the library is
    // found damaged reading it (it is made anew).
    std::optional<ShelfDisc> Load(const std::string& path);
    // The same for several, read several at a time: each nothing when it is
    // not kept, all of them nothing when the library is found damaged (it
    // is made anew).
    std::vector<std::optional<ShelfDisc>> LoadAll(const std::vector<std::string>& paths);
    // Keeps the disc in place of what was kept at its path; false when it
    // could not (Problem says why).
    bool Keep(const ShelfDisc& disc);
    // Drops what is kept at the path.
    bool Forget(const std::string& path);

    // The layout's version (SQLite's user_version): a library of another is made anew.
    static constexpr int kVersion = 2;

private:
    struct Database;
    bool Open();
    void Rebuild();
    // A failed call's damage: true when the file is damaged or no database,
    // after making it anew.
    bool RebuiltAfter(int code);

    std::filesystem::path file_;
    std::unique_ptr<Database> db_;
    bool rebuilt_ = false;
    std::string problem_;
};

}  // namespace shelf
