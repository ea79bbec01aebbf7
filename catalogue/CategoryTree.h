#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {

// One node of the built-in tree of platforms and categories. The text is both
// what the user sees and the file name of the node's category list.
struct CategoryNode {
    std::string text;
    std::vector<CategoryNode> children;
};

// The three roots, in order, with all their groups and categories.
const std::vector<CategoryNode>& CategoryTree();

// The platform number a root text picks ("EPOC" 1, "SIBO/Series3" 2,
// "SIBO/Siena" 3); nullopt for every other text.
std::optional<int32_t> PlatformOfNodeText(const std::string& text);

// True for the one category of old software, "Old Soft".
bool IsOldSoftNodeText(const std::string& text);

}  // namespace catalogue
