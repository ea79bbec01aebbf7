#include "base/ListOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>

#include "base/Cp1251.h"

namespace base {

namespace {

// The sort weight of each byte: the case-folded code point, doubled. Folding
// lowers the letters of both alphabets and takes the micro sign to the Greek
// mu; "ё" sits just after "е". Every weight fits in two bytes.
std::array<uint16_t, 256> MakeWeights()
{
    std::array<uint16_t, 256> weights{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto lower = static_cast<unsigned char>(Cp1251ToLower(static_cast<char>(b)));
        char32_t folded = Cp1251CodePoint(lower);
        if (folded == U'\u00B5')
            folded = U'\u03BC';
        weights[b] = folded == U'ё' ? static_cast<uint16_t>(2 * U'е' + 1) : static_cast<uint16_t>(2 * folded);
    }
    return weights;
}

const std::array<uint16_t, 256> kWeights = MakeWeights();

}  // namespace

void AppendListKey(const std::string& name, std::string& keys)
{
    std::size_t at = keys.size();
    keys.resize(at + 2 * name.size());
    for (char c : name) {
        const uint16_t weight = kWeights[static_cast<unsigned char>(c)];
        keys[at++] = static_cast<char>(weight >> 8);
        keys[at++] = static_cast<char>(weight & 0xFF);
    }
}

std::vector<std::size_t> ListOrderOf(const std::vector<std::string>& names)
{
    // One byte of key per character: the weights' ranks, which order as they do.
    static const std::array<unsigned char, 256> kRanks = [] {
        std::array<uint16_t, 256> distinct = kWeights;
        std::sort(distinct.begin(), distinct.end());
        const auto end = std::unique(distinct.begin(), distinct.end());
        std::array<unsigned char, 256> ranks{};
        for (unsigned b = 0; b < 256; ++b)
            ranks[b] =
                static_cast<unsigned char>(std::lower_bound(distinct.begin(), end, kWeights[b]) - distinct.begin());
        return ranks;
    }();
    std::vector<std::size_t> offsets(names.size() + 1, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        offsets[i + 1] = offsets[i] + names[i].size();
    std::string keys(offsets.back(), '\0');
    // Each name's first eight key bytes, read as a number, decide most
    // comparisons without reaching into the keys (a shorter name's padding
    // only ties with the rank 0, where the full comparison decides).
    struct Sorted {
        uint64_t head;
        std::size_t index;
    };
    std::vector<Sorted> sorted(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        uint64_t head = 0;
        const std::string& name = names[i];
        for (std::size_t c = 0; c < name.size(); ++c) {
            const unsigned char rank = kRanks[static_cast<unsigned char>(name[c])];
            keys[offsets[i] + c] = static_cast<char>(rank);
            if (c < 8)
                head |= uint64_t{rank} << (8 * (7 - c));
        }
        sorted[i] = Sorted{head, i};
    }
    std::sort(sorted.begin(), sorted.end(), [&](const Sorted& x, const Sorted& y) {
        if (x.head != y.head)
            return x.head < y.head;
        const std::size_t a = x.index;
        const std::size_t b = y.index;
        const std::size_t sizeA = offsets[a + 1] - offsets[a];
        const std::size_t sizeB = offsets[b + 1] - offsets[b];
        const int order = std::memcmp(keys.data() + offsets[a], keys.data() + offsets[b], std::min(sizeA, sizeB));
        if (order != 0)
            return order < 0;
        if (sizeA != sizeB)
            return sizeA < sizeB;
        // Equal names keep their given order.
        if (names[a] != names[b])
            return names[a] < names[b];
        return a < b;
    });
    std::vector<std::size_t> order(names.size());
    for (std::size_t row = 0; row < sorted.size(); ++row)
        order[row] = sorted[row].index;
    return order;
}

}  // namespace base
