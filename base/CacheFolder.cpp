#include "base/CacheFolder.h"

#include <cstdlib>

namespace base {

std::filesystem::path CacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::filesystem::path(cache) / "discshell";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] ? home : "/tmp") / ".cache" / "discshell";
}

}  // namespace base
