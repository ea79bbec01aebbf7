#include "disc/DiscFiles.h"

#include <algorithm>
#include <tuple>

#include "disc/DiscTop.h"

namespace disc {

namespace fs = std::filesystem;

RangeOutcome DiscFiles::ReadRange(const fs::path& host, uint64_t offset, uint64_t length,
                                  std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    // A small range is made room for at once; a large one grows with what comes.
    constexpr uint64_t kReservedBytes = 1024 * 1024;
    bytes.reserve(static_cast<std::size_t>(std::min(length, kReservedBytes)));
    const RangeOutcome outcome = StreamRange(host, offset, length, [&bytes](const uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    if (outcome == RangeOutcome::CannotOpen)
        bytes.clear();
    return outcome;
}

std::vector<std::size_t> ReadOrder(const DiscFiles& files, const std::vector<fs::path>& hosts)
{
    std::vector<std::optional<std::size_t>> places;
    places.reserve(hosts.size());
    for (const fs::path& host : hosts)
        places.push_back(files.ReadPlace(host));
    std::vector<std::size_t> order(hosts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(places[a], hosts[a].native()) < std::tie(places[b], hosts[b].native());
    });
    return order;
}

bool HoldsDisc(const DiscFiles& files, const fs::path& dir)
{
    std::vector<DiscFiles::Entry> entries;
    if (!files.List(dir, entries))
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::any_of(entries.begin(), entries.end(), [&](const DiscFiles::Entry& entry) {
        return entry.kind == DiscFiles::Kind::Directory &&
               std::equal(entry.name.begin(), entry.name.end(), kCollFolder.begin(), kCollFolder.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    });
}

std::string FolderHoldingTheDisc(const DiscFiles& files, const fs::path& top)
{
    std::vector<DiscFiles::Entry> entries;
    if (HoldsDisc(files, top) || !files.List(top, entries))
        return {};
    std::string found;
    for (const DiscFiles::Entry& entry : entries) {
        if (!HoldsDisc(files, top / entry.name))
            continue;
        if (!found.empty())
            return {};
        found = entry.name;
    }
    return found;
}

}  // namespace disc
