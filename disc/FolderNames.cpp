#include "disc/FolderNames.h"

#include <algorithm>
#include <utility>

#include "base/Cp1251.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

constexpr int kNotAsked = -1;
// A slot of the names' table: the hash's upper half, then the entry + 1.
constexpr uint64_t kUpperHalf = ~uint64_t{0xFFFFFFFF};

int Stored(DiscFiles::Kind kind)
{
    return static_cast<int>(kind);
}

std::string Folded(std::string_view cp1251)
{
    std::string folded(cp1251.size(), '\0');
    for (std::size_t i = 0; i < cp1251.size(); ++i)
        folded[i] = base::Cp1251ToLower(cp1251[i]);
    return folded;
}

}  // namespace

FolderNames::FolderNames(fs::path dir, std::vector<Listed> entries, KindAsker ask)
    : dir_(std::move(dir)), ask_(std::move(ask)), kinds_(std::make_unique<std::atomic<int>[]>(entries.size()))
{
    names_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        names_.push_back(std::move(entries[i].name));
        kinds_[i].store(entries[i].kind ? Stored(*entries[i].kind) : kNotAsked, std::memory_order_relaxed);
    }
    std::size_t slots = 2;
    while (slots < 2 * names_.size())
        slots *= 2;
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const uint64_t hash = HashOf(names_[i]);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            if (slots_[at] == 0) {
                slots_[at] = (hash & kUpperHalf) | (i + 1);
                break;
            }
            // A listing names an entry once; should it not, the first stands.
            if (names_[(slots_[at] & ~kUpperHalf) - 1] == names_[i])
                break;
        }
    }
}

uint64_t FolderNames::HashOf(std::string_view name)
{
    return std::hash<std::string_view>{}(name);
}

std::optional<std::size_t> FolderNames::Find(std::string_view hostName) const
{
    const uint64_t hash = HashOf(hostName);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots_[at];
        if (slot == 0)
            return std::nullopt;
        const std::size_t entry = static_cast<std::size_t>(slot & ~kUpperHalf) - 1;
        if ((slot & kUpperHalf) == (hash & kUpperHalf) && names_[entry] == hostName)
            return entry;
    }
}

std::optional<std::size_t> FolderNames::Match(std::string_view discName) const
{
    // Plain ASCII is the same bytes in both.
    const bool ascii =
        std::all_of(discName.begin(), discName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (const std::optional<std::size_t> exact =
            ascii ? Find(discName) : Find(base::Cp1251ToUtf8(std::string(discName))))
        return exact;
    std::call_once(foldedOnce_, [this] { BuildFolded(); });
    const auto it = folded_.find(Folded(discName));
    if (it == folded_.end())
        return std::nullopt;
    return it->second;
}

void FolderNames::BuildFolded() const
{
    folded_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        // A host name the code page cannot spell cannot be meant.
        if (!base::Cp1251CanSpell(name))
            continue;
        auto [it, added] = folded_.try_emplace(Folded(base::Utf8ToCp1251(name)), i);
        if (!added && name < names_[it->second])
            it->second = i;
    }
}

DiscFiles::Kind FolderNames::KindOf(std::size_t entry) const
{
    int kind = kinds_[entry].load(std::memory_order_relaxed);
    if (kind == kNotAsked) {
        // Two threads may both ask; both learn the same.
        kind = Stored(ask_ ? ask_(dir_ / names_[entry]) : DiscFiles::Kind::Other);
        kinds_[entry].store(kind, std::memory_order_relaxed);
    }
    return static_cast<DiscFiles::Kind>(kind);
}

bool FolderNames::MayBeFolder(std::size_t entry) const
{
    const int kind = kinds_[entry].load(std::memory_order_relaxed);
    return kind == kNotAsked || kind == Stored(DiscFiles::Kind::Directory);
}

void FolderNames::AppendTo(std::vector<DiscFiles::Entry>& entries) const
{
    entries.reserve(entries.size() + names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i)
        entries.push_back(DiscFiles::Entry{names_[i], KindOf(i)});
}

std::shared_ptr<const FolderNames> FolderNamesCache::Get(
    std::string_view key, const std::function<std::shared_ptr<const FolderNames>()>& list) const
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto it = folders_.find(key); it != folders_.end())
            return it->second;
    }
    // Listed without the lock, so that a reader of a folder already kept
    // never waits for a listing of another.
    std::shared_ptr<const FolderNames> listed = list();
    const std::size_t size = listed ? listed->Size() : 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = folders_.find(key); it != folders_.end())
        return it->second;
    if (kept_ + size + 1 > maxKept_) {
        folders_.clear();
        kept_ = 0;
    }
    kept_ += size + 1;
    folders_.emplace(key, listed);
    return listed;
}

void FolderNamesCache::Forget() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
    kept_ = 0;
}

}  // namespace disc
