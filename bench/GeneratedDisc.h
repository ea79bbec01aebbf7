#pragma once

// The generated disc of the benchmarks and the soak run: 20,000 programs in
// 127 lists (every category of the built-in tree, then other platforms'
// categories), each with an installer of its own, naming it in English and
// Russian, and a 1 x 1 screenshot in the index. A plan makes others like it:
// fewer or more programs, numbered from another first one (discs of one
// shelf sharing some), of other UIDs.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "bench/BenchSupport.h"
#include "catalogue/DiscPaths.h"
#include "support/InstallerFiles.h"

namespace bench {

constexpr int kPrograms = 20000;

inline std::string ProgramName(int i)
{
    // Latin and Cyrillic names (Windows-1251), some with ё.
    static const char* const kWords[] = {
        "Space", "Chess", "\xC8\xE3\xF0\xE0", "Calc", "\xCA\xE0\xF0\xF2\xE0", "Word", "\xB8\xEB\xEA\xE0", "Budget"};
    return std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " " + std::to_string(i);
}

// A 1 x 1 bitmap.
inline std::string TinyBitmap()
{
    const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1, 0,
                                   0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// An installer of about the size of a small program's, naming it in English
// (as the list does, when the list's name is in Latin letters) and in Russian.
inline std::string Installer(int i, const std::string& name, uint32_t uid)
{
    const bool latin =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    installer_files::InstallerPlan plan;
    plan.uid = uid;
    plan.languages = {0x01, 0x10};
    plan.names = {latin ? name : "Program " + std::to_string(i),
                  "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 " + name};  // Программа
    plan.files = {{0,
                   0,
                   "prog.app",
                   "!:\\System\\Apps\\Prog\\Prog.app",
                   {installer_files::Bytes(2048, static_cast<uint8_t>(i))}}};
    const installer_files::Bytes bytes = installer_files::InstallerBytes(plan);
    return std::string(bytes.begin(), bytes.end());
}

// Each program's own UID.
inline uint32_t OwnUid(int i)
{
    return 0x10000000u + static_cast<uint32_t>(i);
}

struct DiscPlan {
    int programs = kPrograms;
    int first = 0;  // the first program's number
    std::function<uint32_t(int)> uid = OwnUid;
    bool screenshots = true;
};

inline void MakeDisc(const std::filesystem::path& root, const DiscPlan& plan = {})
{
    const std::vector<ListSlot> slots = ListSlots();
    std::vector<std::string> lists(slots.size());
    std::string index;
    const std::string bitmap = TinyBitmap();
    for (int n = 0; n < plan.programs; ++n) {
        const int i = plan.first + n;
        const std::size_t slot = static_cast<std::size_t>(i) % slots.size();
        const std::string name = ProgramName(i);
        const std::string target = "p" + std::to_string(i) + ".sis";
        lists[slot] += name + "\r\n" + target + "\r\n";
        WriteFile(Host(root, InstallerFolder(slots[slot].platform) + target), Installer(i, name, plan.uid(i)));
        if (!plan.screenshots)
            continue;
        const std::string image = "p" + std::to_string(i) + ".bmp";
        index += name + "\r\n" + image + "\r\n";
        WriteFile(Host(root, "\\images\\" + image), bitmap);
    }
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        WriteFile(Host(root, slots[slot].path), lists[slot]);
    WriteFile(Host(root, catalogue::kScreenshotIndexPath), index);
}

}  // namespace bench
