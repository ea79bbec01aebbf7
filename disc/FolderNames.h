#pragma once

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "disc/DiscFiles.h"

namespace disc {

// One folder of a disc as the disc's own names reach it, listed once: its
// entries, and which of them a name written on the disc means. A disc name
// (Windows-1251 bytes) means the entry of exactly that name (as UTF-8) when
// there is one, else the first entry, in name order, whose name differs
// from it only in letter case (Latin and Cyrillic); an entry whose name the
// code page cannot spell is never meant that way. A folder on the host and a
// folder of a disc image are matched by this one rule (DiscRoot::HostPath).
// Every method may be called from several threads at once.
class FolderNames {
public:
    // What the path names, links followed: asked for an entry whose kind
    // the listing could not tell.
    using KindAsker = std::function<DiscFiles::Kind(const std::filesystem::path&)>;

    // An entry as the folder's listing gives it: `kind` is nothing when the
    // listing cannot tell (a link, whose target's kind it does not give, or
    // a file system that gives none), and is then asked of `ask` for
    // `dir` / name, once, when it is first needed.
    struct Listed {
        std::string name;  // the host's (UTF-8) name
        std::optional<DiscFiles::Kind> kind;
    };

    FolderNames(std::filesystem::path dir, std::vector<Listed> entries, KindAsker ask = {});
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    // The entry a disc name means, by the rule above; nothing when none.
    std::optional<std::size_t> Match(std::string_view discName) const;
    // The entry of exactly that host name.
    std::optional<std::size_t> Find(std::string_view hostName) const;

    std::size_t Size() const { return names_.size(); }
    const std::string& Name(std::size_t entry) const { return names_[entry]; }
    // What the entry names, links followed: Missing for a link to nothing.
    DiscFiles::Kind KindOf(std::size_t entry) const;
    // True unless the entry is known, without asking, to be no folder.
    bool MayBeFolder(std::size_t entry) const;
    // Every entry in the listing's order, with its kind (DiscFiles::List).
    void AppendTo(std::vector<DiscFiles::Entry>& entries) const;

private:
    static uint64_t HashOf(std::string_view name);
    void BuildFolded() const;

    const std::filesystem::path dir_;
    const KindAsker ask_;
    std::vector<std::string> names_;
    // Each entry's DiscFiles::Kind, or kNotAsked while the listing's silence stands.
    std::unique_ptr<std::atomic<int>[]> kinds_;
    // Each name's entry by its hash: twice as many slots as entries (a power
    // of two), each the hash's upper half and the entry + 1 (0: empty),
    // probed one after another. A lookup in a folder of 20,000 names reads
    // a slot and a name, where a node-based map chases three pointers.
    std::vector<uint64_t> slots_;
    // Letter case folded away (Cp1251ToLower) -> the first such name in name
    // order, among those the code page can spell. Made at the first name
    // that is not found exactly, which most folders never meet.
    mutable std::once_flag foldedOnce_;
    mutable std::unordered_map<std::string, std::size_t> folded_;
};

// The folders of one disc already listed, each under a key of its owner's
// choosing, shared by every reader of the disc. It holds at most
// kMaxKeptNames entries in all (some 120 MB; a disc of 40,000 files takes
// 5 MB): a folder that would take it beyond starts it afresh, so that a disc
// of millions of files cannot make the shell keep them all (it then lists
// again what it dropped).
class FolderNamesCache {
public:
    static constexpr std::size_t kMaxKeptNames = 1'000'000;

    // `maxKept`: the entries it holds at most (a folder that cannot be
    // listed counts as one).
    explicit FolderNamesCache(std::size_t maxKept = kMaxKeptNames) : maxKept_(maxKept) {}

    // The folder kept under `key`; else what `list` gives (nullptr for a
    // folder that cannot be listed, which is kept as such), then kept. Two
    // threads asking at once may both list; the first to finish is kept.
    std::shared_ptr<const FolderNames> Get(std::string_view key,
                                           const std::function<std::shared_ptr<const FolderNames>()>& list) const;

    // Drops every folder kept: the next question lists again.
    void Forget() const;

private:
    // Looked up by a key's text without copying it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    const std::size_t maxKept_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const FolderNames>, KeyHash, std::equal_to<>> folders_;
    mutable std::size_t kept_ = 0;
};

}  // namespace disc
