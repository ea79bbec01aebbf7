#include "browsing/ShelfLine.h"

namespace browsing {

std::string ShelfReadingLine(std::size_t done, std::size_t total, const std::string& current)
{
    if (total == 0)
        return "Полка: поиск дисков";
    std::string line =
        "Полка: читается диск " + std::to_string(done < total ? done + 1 : total) + " из " + std::to_string(total);
    if (!current.empty())
        line += " \u2014 " + current;
    return line;
}

std::string ShelfReadLine(std::size_t discs, const std::vector<UnreadDisc>& unread)
{
    std::string line = "Полка: дисков " + std::to_string(discs) + ", поиск по всем (Ctrl+F)";
    if (unread.empty())
        return line;
    line += unread.size() == 1 ? "; не прочитан 1: " : "; не прочитаны " + std::to_string(unread.size()) + ": ";
    for (std::size_t i = 0; i < unread.size(); ++i)
        line += (i ? "; " : "") + unread[i].name + " \u2014 " + unread[i].why;
    return line;
}

std::string UnreadDiscsText(const std::vector<UnreadDisc>& unread)
{
    std::string text;
    for (const UnreadDisc& disc : unread)
        text += (text.empty() ? "" : "\n") + disc.name + ": " + disc.why;
    return text;
}

std::string ShelfFailedLine(const std::string& why)
{
    return "Полка не читается: " + why;
}

}  // namespace browsing
