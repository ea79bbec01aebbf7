// The list order from sort keys against the comparison it replaced, which
// converted both names to Unicode and folded their letters one at a time
// through Qt on every comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include "base/Cp1251.h"
#include "base/ListOrder.h"
#include "support/ListOrderKeys.h"

namespace {

uint32_t QtWeight(QChar c)
{
    const char16_t folded = c.toCaseFolded().unicode();
    if (folded == u'ё')
        return 2u * u'е' + 1u;
    return 2u * folded;
}

bool QtListNameLess(const std::string& a, const std::string& b)
{
    const QString ua = QString::fromStdString(base::Cp1251ToUtf8(a));
    const QString ub = QString::fromStdString(base::Cp1251ToUtf8(b));
    const qsizetype common = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < common; ++i) {
        const uint32_t wa = QtWeight(ua[i]);
        const uint32_t wb = QtWeight(ub[i]);
        if (wa != wb)
            return wa < wb;
    }
    if (ua.size() != ub.size())
        return ua.size() < ub.size();
    return a < b;
}

TEST(ListOrderTest, EveryPairOfBytesOrdersAsQtFoldsThem)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a));
            const std::string y(1, static_cast<char>(b));
            ASSERT_EQ(test_support::ListNameLess(x, y), QtListNameLess(x, y)) << a << " against " << b;
        }
}

struct OrderCase {
    const char* lesser;
    const char* greater;
};

TEST(ListOrderTest, LettersOfBothAlphabetsIgnoreCase)
{
    // Windows-1251 bytes: "е" 0xE5, "ё" 0xB8, "Ё" 0xA8, "ж" 0xE6, "Я" 0xDF, "а" 0xE0.
    const OrderCase cases[] = {
        {"\xE5", "\xB8"},          // е before ё
        {"\xA8", "\xE6"},          // Ё before ж
        {"\xE0\xE1", "\xC0\xC2"},  // аб before АВ
        {"b", "C"},                // case ignored
        {"A", "a"},                // equal but for case: the bytes decide
        {"ab", "abc"},             // a prefix first
        {"Z", "\xE0"},             // Latin before Cyrillic
        {"\xE0", "\xDF"},          // а before Я
    };
    for (const OrderCase& c : cases) {
        EXPECT_TRUE(test_support::ListNameLess(c.lesser, c.greater)) << c.lesser << " < " << c.greater;
        EXPECT_FALSE(test_support::ListNameLess(c.greater, c.lesser)) << c.greater << " < " << c.lesser;
        EXPECT_TRUE(QtListNameLess(c.lesser, c.greater)) << "the old comparison disagrees on " << c.lesser;
    }
}

// Random names over an alphabet dense in near-misses (case pairs, е/ё, the
// micro sign, punctuation from the code page's upper half) sort the same.
TEST(ListOrderTest, RandomNamesSortAsTheOldComparisonSortsThem)
{
    const std::string alphabet = "aAbBzZ019 -._\xB5\xE5\xC5\xB8\xA8\xE6\xC6\xE0\xC0\xDF\xFF\x80\x90\x98\xA0\xB9\x99";
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> names(400);
        for (std::string& name : names) {
            const int size = length(random);
            for (int i = 0; i < size; ++i)
                name += alphabet[letter(random)];
        }
        std::vector<std::string> byKeys = names;
        std::vector<std::string> byQt = names;
        std::stable_sort(byKeys.begin(), byKeys.end(), test_support::ListNameLess);
        std::stable_sort(byQt.begin(), byQt.end(), QtListNameLess);
        ASSERT_EQ(byKeys, byQt) << "round " << round;
        std::vector<std::string> byOrder;
        for (std::size_t index : base::ListOrderOf(names))
            byOrder.push_back(names[index]);
        ASSERT_EQ(byOrder, byQt) << "round " << round;
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            ASSERT_EQ(test_support::ListNameLess(names[i], names[i + 1]), QtListNameLess(names[i], names[i + 1]));
    }
}

TEST(ListOrderTest, KeysCompareAsTheNamesDo)
{
    EXPECT_EQ(test_support::ListSortKey(""), "");
    EXPECT_EQ(test_support::ListSortKey("aB").size(), 4u);
    EXPECT_EQ(test_support::ListSortKey("ab"), test_support::ListSortKey("AB"));
    EXPECT_LT(test_support::ListSortKey("\xE5"), test_support::ListSortKey("\xB8"));
    EXPECT_LT(test_support::ListSortKey("\xB8"), test_support::ListSortKey("\xE6"));
}

// Equal names keep the order they were given in, so that the program at a
// place in its list file has one row however often its name recurs.
TEST(ListOrderTest, EqualNamesKeepTheirGivenOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(i % 3 == 0 ? "Chess" : i % 3 == 1 ? "chess" : "Alpha");
    const std::vector<std::size_t> order = base::ListOrderOf(names);
    ASSERT_EQ(order.size(), names.size());
    for (std::size_t row = 0; row + 1 < order.size(); ++row) {
        if (names[order[row]] == names[order[row + 1]]) {
            EXPECT_LT(order[row], order[row + 1]) << "row " << row;
        }
    }
}

}  // namespace
