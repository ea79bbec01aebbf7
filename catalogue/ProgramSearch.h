#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/DiscWalk.h"

namespace catalogue {

// A program found by name, with where the user finds it in the tree.
struct SearchHit {
    std::string name;         // Windows-1251, as the program list shows it
    int32_t platform = 0;     // the root to choose first
    std::string category;     // the node text of its list
    TreePath node;            // that node
    std::size_t list = 0;     // index into DiscWalk::lists
    std::size_t program = 0;  // index into that list's programs
};

// What a program's installer says of it beyond its list entry: its name in
// each of its languages and its UID. Names written in the disc's own code
// page stay as their bytes; names in any other (8-bit in another language's
// code page, or UTF-16) come decoded, as UTF-8.
struct InstallerName {
    std::string text;
    bool utf8 = false;  // false: Windows-1251 bytes
};

struct InstallerNames {
    std::vector<InstallerName> names;  // in the installer's language order
    // Its UID; an archive's, those of the installers in it.
    std::vector<uint32_t> uids;
};

// By the installer's disc path, as the walk found it (WalkProgram::installer).
using InstallerNamesByPath = std::unordered_map<std::string, InstallerNames>;

// A program found, and by what.
struct SearchMatch {
    const SearchHit* hit = nullptr;
    // nullptr when its list name matched; otherwise what did, as a result
    // shows it (Windows-1251): one of its installer's names, or "UID 0x10005a03".
    const std::string* matched = nullptr;
};

// The text a name is matched by: lower case (Latin and Cyrillic), with ё as е.
std::string SearchFold(const std::string& cp1251);

// The same fold for a character of any script, for names Windows-1251 cannot
// spell: a character Windows-1251 has folds as SearchFold folds its byte;
// Latin, Greek and Cyrillic letters beyond it fold to lower case.
char32_t SearchFoldUnicode(char32_t c);

// A UTF-8 name as a result shows it in Windows-1251: a Latin letter the code
// page lacks as its plain letter (é as e), any other character it lacks as '?'.
std::string SearchShownCp1251(const std::string& utf8);

// The UID a typed text names: 8 hex digits in any letter case, with or
// without "0x" before them, blanks around ignored; nullopt for any other text.
std::optional<uint32_t> TypedUid(const std::string& text);

// Every program of every platform, ready to be searched by part of its name
// in the list or of any of its installer's names, or by its installer's UID.
// Built once from a walk and what the installers say; a search only scans
// the folded names.
class ProgramSearch {
public:
    explicit ProgramSearch(const DiscWalk& walk, const InstallerNamesByPath& installers = {});

    // Every program a name of which contains `typedUtf8`, ignoring letter
    // case and the difference between ё and е, or whose UID it is (TypedUid),
    // in walk order: platform, then list, then file order; each program once,
    // by its list name when that matches, else by its installer's first name
    // that does (in the installer's language order), else by its UID. An
    // empty text finds nothing. The matches live as long as the search.
    std::vector<SearchMatch> Matches(const std::string& typedUtf8) const;

    // Every program whose installer (or an installer in its archive) has the
    // UID, in walk order, each matched by its UID's label: the programs of
    // the disc that are another's requisite.
    std::vector<SearchMatch> WithUid(uint32_t uid) const;

    std::size_t Size() const { return hits_.size(); }

private:
    // A name's place in a folded text: the program whose list entry it is,
    // or the installer it belongs to and which of its names it is.
    struct Entry {
        std::size_t owner;  // a program, or an installer
        std::size_t label;  // 0 for a list name; an installer's name from 1
    };
    struct Folded {
        // All names folded, each followed by a line break (which no name
        // holds), so that one scan serves a keystroke.
        std::string text;
        std::vector<std::size_t> starts;  // of each name in text
        std::vector<Entry> entries;

        void Add(const std::string& folded, Entry entry);
        template <typename Found>
        void Scan(const std::string& wanted, Found found) const;
    };
    struct Installer {
        std::vector<std::size_t> programs;
        std::vector<std::string> labels;                     // its names as shown, then its UIDs' texts
        std::vector<std::pair<uint32_t, std::size_t>> uids;  // each UID and its label's number
    };
    // What matched each program first: 0 its list name, else its
    // installer's least label from 1 (kNone for nothing).
    struct FoundPrograms {
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        explicit FoundPrograms(std::size_t programs) : first(programs, kNone) {}
        void Add(std::size_t program, std::size_t label)
        {
            count += first[program] == kNone ? 1 : 0;
            first[program] = std::min(first[program], label);
        }
        std::vector<std::size_t> first;
        std::size_t count = 0;
    };

    std::vector<SearchMatch> Matches(const std::optional<std::string>& cp1251, const std::string& utf8) const;
    void AddUid(uint32_t uid, FoundPrograms& found) const;
    std::vector<SearchMatch> Each(const FoundPrograms& found) const;

    // Names Windows-1251 spells, as SearchFold folds them.
    Folded cp1251_;
    // Installer names it cannot, folded by SearchFoldUnicode, in UTF-8.
    Folded unicode_;
    std::vector<Installer> installers_;
    std::vector<SearchHit> hits_;
    static constexpr std::size_t kNoInstaller = static_cast<std::size_t>(-1);
    std::vector<std::size_t> programInstaller_;  // of each hit, or kNoInstaller
};

}  // namespace catalogue
