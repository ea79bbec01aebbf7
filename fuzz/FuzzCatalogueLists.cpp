// Feeds arbitrary bytes to the catalogue's text files: the one file is at
// once the screenshot index, a category list of two platforms and the
// old-software index of a small disc, and every lookup runs over it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "disc/DiscFolder.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kListPath = "\\EpocList\\Fuzz.txt";
const std::string kSeries3ListPath = "\\Series3List\\Fuzz.txt";

struct FuzzDisc {
    fs::path root;
    fs::path file;  // the bytes under test; the other text files are links to it
};

FuzzDisc* fuzzDisc = nullptr;

void RemoveDisc()
{
    std::error_code ignored;
    fs::remove_all(fuzzDisc->root, ignored);
}

void MakeDisc()
{
    char pattern[] = "/tmp/fuzz-disc-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    fuzzDisc = new FuzzDisc{pattern, fs::path(pattern) / "coll" / "data.txt"};
    for (const char* dir : {"coll", "images", "EpocList", "Series3List", "Coll/Series3", "Coll/Old/screen"})
        fs::create_directories(fuzzDisc->root / dir);
    // Things for the lookups to find: an image, installers, an old program's folder.
    for (const char* empty : {"images/shot.bmp", "Coll/prog.sis", "Coll/Series3/prog.sis"})
        std::fclose(std::fopen((fuzzDisc->root / empty).c_str(), "w"));
    fs::create_directories(fuzzDisc->root / "Coll/Old/0042");
    std::fclose(std::fopen(fuzzDisc->file.c_str(), "w"));
    fs::create_hard_link(fuzzDisc->file, fuzzDisc->root / "EpocList/Fuzz.txt");
    fs::create_hard_link(fuzzDisc->file, fuzzDisc->root / "Series3List/Fuzz.txt");
    fs::create_hard_link(fuzzDisc->file, fuzzDisc->root / "Coll/Old/old.txt");
    std::atexit(RemoveDisc);
}

void WriteFile(const uint8_t* data, size_t size)
{
    const int fd = ::open(fuzzDisc->file.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever a list names, the host path stays on the disc.
void CheckOnDisc(const disc::DiscRoot& root, const std::string& discPath)
{
    const fs::path host = root.HostPath(discPath).lexically_normal();
    const fs::path relative = host.lexically_relative(fuzzDisc->root);
    Check(!relative.empty() && *relative.begin() != "..");
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

void RunLookups(const disc::DiscRoot& root, const catalogue::Lines& lines, const std::string& name)
{
    for (const std::string& image : catalogue::Screenshots(root, lines, name)) {
        Check(StartsWith(image, "\\images\\"));
        CheckOnDisc(root, image);
    }
    for (int platform : {1, 2}) {
        try {
            const auto target =
                catalogue::InstallTarget(root, platform, platform == 1 ? kListPath : kSeries3ListPath, name);
            if (target) {
                Check(StartsWith(*target, "\\Coll\\"));
                Check(root.FileExists(*target));
                CheckOnDisc(root, *target);
            }
        } catch (const base::ShellError&) {
            // "List index out of bounds (%d)": the name has no target line.
        }
    }
    for (const std::string& folder : catalogue::OldSoftFolders(root, name)) {
        Check(folder.empty() ||
              (static_cast<unsigned char>(folder.front()) > 32 && static_cast<unsigned char>(folder.back()) > 32));
        CheckOnDisc(root, catalogue::kOldSoftDir + folder + "\\");
        CheckOnDisc(root, catalogue::kOldSoftScreenDir + folder + ".jpg");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzzDisc == nullptr)
        MakeDisc();
    WriteFile(data, size);
    const disc::DiscRoot root(fuzzDisc->root, fuzzDisc->root, disc::OpenDiscFolder(fuzzDisc->root));

    // No text of `size` bytes has more lines, or a longer one.
    const catalogue::Lines unlimited =
        *catalogue::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size), size + 1, size);
    const bool overLimits = size > catalogue::kMaxTextFileBytes || unlimited.size() > catalogue::kMaxTextLines ||
                            std::any_of(unlimited.begin(), unlimited.end(), [](const std::string& line) {
                                return line.size() > catalogue::kMaxTextLineBytes;
                            });
    catalogue::Lines lines;
    try {
        lines = catalogue::LoadLines(root, catalogue::kScreenshotIndexPath);
    } catch (const base::CannotOpenFile&) {
        // "Cannot open file %s": refused, which only a file beyond the limits may be,
        // and every reader of the list refuses it alike.
        Check(overLimits);
        bool listRefused = false;
        try {
            catalogue::ProgramNamesIn(catalogue::CategoryListLines(root, kListPath));
        } catch (const base::CannotOpenFile&) {
            listRefused = true;
        }
        Check(listRefused);
        return 0;
    }
    Check(!overLimits);
    Check(lines == unlimited);
    for (const std::string& line : lines)
        Check(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);

    const catalogue::Lines names = catalogue::ProgramNamesIn(catalogue::CategoryListLines(root, kListPath));
    Check(names.size() == (lines.size() + 1) / 2);
    for (size_t i = 0; i < names.size(); ++i)
        Check(names[i] == lines[2 * i]);

    // The names a user could pick from this list, a name it lacks, and the empty one.
    for (size_t i = 0; i < names.size() && i < 4; ++i)
        RunLookups(root, lines, names[i]);
    RunLookups(root, lines, "prog");
    RunLookups(root, lines, "");
    return 0;
}
