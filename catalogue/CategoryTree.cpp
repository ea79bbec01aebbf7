#include "catalogue/CategoryTree.h"

#include <initializer_list>
#include <utility>

namespace catalogue {

namespace {

// A node with no children.
CategoryNode Leaf(const char* text)
{
    return CategoryNode{text, {}};
}

// A node whose children are all leaves.
CategoryNode Group(const char* text, std::initializer_list<const char*> categories)
{
    CategoryNode group{text, {}};
    for (const char* category : categories)
        group.children.push_back(Leaf(category));
    return group;
}

// Texts are file names of category lists: every trailing blank matters.
std::vector<CategoryNode> BuildTree()
{
    CategoryNode epoc{
        "EPOC",
        {
            Group("Communications ",
                  {"Communications", "Desktop Connectivity", "Internet", "SMS Messaging", "Synchronisation Software"}),
            Group("Database ", {"Database Applications", "PowerBase Files"}),
            Group("File ", {"Compression Utilities", "File Managers", "File Utilities", "File Viewers"}),
            Group("Games ", {"Arcade Games", "Board Games", "Card Games", "Dice Games", "Miscellaneous Games",
                             "Tile Games", "Word Games"}),
            Group("Graphics/Drawing ", {"Drawing Tools", "Graphics Viewers"}),
            Group("Lifestyle ", {"Flight Planning & Logs", "General Travel Applications", "Maps", "Route Planners"}),
            Group("PIMs ", {"Agenda Tools", "Contacts Tools", "Jotters & Note Takers", "Notepad Deluxe Applications",
                            "PIM Managers"}),
            Group("Productivity ", {"Banking Applications", "Calculators", "Conversion", "Dictionaries",
                                    "Finance & Investment", "Time", "Voice Notes"}),
            Group("Programming ", {"HTML Tools", "Programming"}),
            Group("Specialist ", {"Audio Tools", "Emulators", "Medical", "Miscellaneous", "Science & Engineering",
                                  "Security", "Sound Files", "Teaching Aids", "Wallpapers"}),
            Group("Travel ", {"General Travel Applications", "Maps", "Route Planners"}),
            Group("Utilities ",
                  {"Backlight Utilities", "Backup Tools", "Battery Monitors", "EPOC Patches", "General Utilities",
                   "Handwriting Recognition", "Macros", "Other Files", "Power On", "Search Utilities"}),
            Leaf("Old Soft"),
        }};

    CategoryNode series3{
        "SIBO/Series3",
        {
            Group("Games ", {"Arcade Games", "Board Games", "Card Games", "Dice Games", "Miscellaneous Games",
                             "Tile Games", "Word Games"}),
            Group("File Managers", {"Compression", "File Utilities"}),
            Group("Graphics ", {"Drawing"}),
            Group("Productivity ", {"Database", "Conversion", "Finance", "Programming", "Time", "Travel"}),
            Group("Utilities ",
                  {"Audio", "Communications", "General Utilities", "Miscellaneous", "Power On", "Reference"}),
        }};

    CategoryNode siena{"SIBO/Siena",
                       {
                           Group("Games ", {"Arcade Games", "Board Games", "Card Games", "Miscellaneous Games",
                                            "Tile Games", "Word Games"}),
                           Group("File Managers  ", {"Compression", "File Utilities"}),
                           Group("Graphics", {"Drawing"}),
                           Group("Productivity ", {"Database", "Conversion", "Finance", "Time", "Travel"}),
                           Group("Utilities ", {"Communications", "General", "Miscellaneous", "Power On", "Reference"}),
                       }};

    return {std::move(epoc), std::move(series3), std::move(siena)};
}

}  // namespace

const std::vector<CategoryNode>& CategoryTree()
{
    static const std::vector<CategoryNode> tree = BuildTree();
    return tree;
}

std::optional<int32_t> PlatformOfNodeText(const std::string& text)
{
    if (text == "EPOC")
        return 1;
    if (text == "SIBO/Series3")
        return 2;
    if (text == "SIBO/Siena")
        return 3;
    return std::nullopt;
}

bool IsOldSoftNodeText(const std::string& text)
{
    return text == "Old Soft";
}

}  // namespace catalogue
