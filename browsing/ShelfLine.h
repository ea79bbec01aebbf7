#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The line the window shows about the shelf it has open, free of any
// toolkit: how far its reading is, then its discs and those that could not
// be read, each with its reason. UTF-8.
namespace browsing {

struct UnreadDisc {
    std::string name;  // as the results name it: its path below the shelf's folder
    std::string why;
};

// "Полка: читается диск 3 из 40 — disc03.iso"; before the first: "Полка: поиск дисков".
std::string ShelfReadingLine(std::size_t done, std::size_t total, const std::string& current);

// "Полка: дисков 5, поиск по всем (Ctrl+F)", and after it "; не прочитан 1:
// damaged.iso — why" for every disc that could not be read.
std::string ShelfReadLine(std::size_t discs, const std::vector<UnreadDisc>& unread);

// Every disc that could not be read, a line each, "name: why"; empty when none.
std::string UnreadDiscsText(const std::vector<UnreadDisc>& unread);

// Why the shelf could not be read at all.
std::string ShelfFailedLine(const std::string& why);

}  // namespace browsing
