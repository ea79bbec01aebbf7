#include "platform/ListOrder.h"

#include <QString>

#include "catalogue/Cp1251.h"

namespace platform {

namespace {

// Sort weight of one character: its case-folded code point, doubled so that
// "ё" can sit between "е" and "ж".
uint32_t Weight(QChar c)
{
    const char16_t folded = c.toCaseFolded().unicode();
    if (folded == u'ё')
        return 2u * u'е' + 1u;
    return 2u * folded;
}

int CompareIgnoringCase(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const uint32_t wa = Weight(a[i]);
        const uint32_t wb = Weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool ListNameLess(const std::string& a, const std::string& b)
{
    const int order =
        CompareIgnoringCase(QString::fromStdString(Cp1251ToUtf8(a)), QString::fromStdString(Cp1251ToUtf8(b)));
    if (order != 0)
        return order < 0;
    return a < b;
}

}  // namespace platform
