#pragma once

// Installers for the unpacking tests, built by the tests' own writer, and a
// throw-away folder to unpack into.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "installing/InstallPlan.h"
#include "support/InstallerFiles.h"
#include "support/TempFolder.h"

namespace unpack_fixtures {

using installer_files::Bytes;
using installer_files::FilePlan;
using installer_files::InstallerPlan;

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kGerman = 0x03;
constexpr uint16_t kRussian = 0x10;
const std::string kRussianName = "\xD4\xEE\xEA\xF1";  // "Фокс"

// File kinds as the installer writes them.
constexpr uint32_t kFile = 0;
constexpr uint32_t kText = 1;
constexpr uint32_t kEmbedded = 2;
constexpr uint32_t kRun = 3;
constexpr uint32_t kNull = 4;
constexpr uint32_t kMime = 5;

inline Bytes Filled(std::size_t size, uint8_t first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The data the writer is given for each of Foxes' files, to compare what
// is unpacked with.
inline const Bytes kApp = Filled(700, 1);
inline const Bytes kRscEnglish = TextBytes("resource in English");
inline const Bytes kRscRussian = TextBytes("resource in Russian \xD0\xF3\xF1");
inline const Bytes kSetup = Filled(90, 50);
inline const Bytes kDocument = TextBytes("a document opened by its type");
inline const Bytes kReadmeEnglish = TextBytes("Read me first.");
inline const Bytes kReadmeRussian = TextBytes("\xD7\xE8\xF2\xE0\xE9\xF2\xE5.");
inline const Bytes kLibrary = Filled(333, 9);

// An installer a program needs, carried inside Foxes: German and Russian.
inline InstallerPlan Library()
{
    InstallerPlan plan;
    plan.uid = 0x10007777;
    plan.languages = {kGerman, kRussian};
    plan.names = {"Bibliothek", "Lib RU"};
    plan.files = {{kFile, 0, "lib.dll", "!:\\System\\Libs\\FoxLib.dll", {kLibrary}}};
    return plan;
}

// Every kind of file record, in English and Russian: a text shown first, the
// program, its resource a language, one run on installing, one the program
// makes, a document opened by its type, and an embedded installer.
inline InstallerPlan Foxes()
{
    InstallerPlan plan;
    plan.uid = 0x10006666;
    plan.languages = {kEnglish, kRussian};
    plan.names = {"Foxes", kRussianName};
    plan.major = 2;
    plan.minor = 5;
    plan.files = {
        {kText, 1, "readme.txt", "", {kReadmeEnglish, kReadmeRussian}},
        {kFile, 0, "Foxes.app", "!:\\System\\Apps\\Foxes\\Foxes.app", {kApp}},
        {kFile, 0, "Foxes.rsc", "!:\\System\\Apps\\Foxes\\Foxes.rsc", {kRscEnglish, kRscRussian}},
        {kRun, 2, "setup.exe", "C:\\System\\Programs\\FoxSetup.exe", {kSetup}},
        {kNull, 0, "", "!:\\System\\Apps\\Foxes\\Foxes.ini", {}},
        {kMime, 0, "fox.txt", "!:\\Documents\\Fox.txt", {kDocument}},
        {kEmbedded, 0, "lib.sis", "", {installer_files::InstallerBytes(Library())}},
    };
    return plan;
}

inline std::shared_ptr<const std::vector<uint8_t>> Shared(Bytes bytes)
{
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

inline installing::Planned PlanOf(const InstallerPlan& plan, const installing::PlanChoices& choices = {})
{
    return installing::PlanProgramFile("\\Coll\\foxes.sis", Shared(installer_files::InstallerBytes(plan)), choices);
}

// The bytes a planned file would write.
inline Bytes BytesOf(const installing::InstallPlan& plan, const installing::PlannedFile& file)
{
    if (file.action == installing::FileAction::InstallRecord)
        return file.made;
    const uint8_t* data = plan.Data(file.bytes);
    return data ? Bytes(data, data + file.bytes.length) : Bytes();
}

inline Bytes HostFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Every entry below a folder (links not followed), '/'-separated relative
// paths with a trailing '/' for folders and '@' for links, sorted.
inline std::vector<std::string> Tree(const std::filesystem::path& top)
{
    std::vector<std::string> entries;
    if (!std::filesystem::exists(std::filesystem::symlink_status(top)))
        return entries;
    for (auto it = std::filesystem::recursive_directory_iterator(top); it != std::filesystem::end(it); ++it) {
        std::string name = std::filesystem::relative(it->path(), top).string();
        if (it->is_symlink())
            name += "@";
        else if (it->is_directory())
            name += "/";
        entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace unpack_fixtures
