#include "base/ListOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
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
    std::vector<std::size_t> offsets(names.size() + 1, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        offsets[i + 1] = offsets[i] + 2 * names[i].size();
    std::string keys;
    keys.reserve(offsets.back());
    for (const std::string& name : names)
        AppendListKey(name, keys);

    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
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
    return order;
}

}  // namespace base
