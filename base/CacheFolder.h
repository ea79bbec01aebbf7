#pragma once

#include <filesystem>

namespace base {

// The program's folder in the user's cache: $XDG_CACHE_HOME/discshell, or
// ~/.cache/discshell (an XDG_CACHE_HOME that is no absolute path is
// ignored, as the base directory rules say). A disc image's private copies
// and the shelf's library live there. Not made here.
std::filesystem::path CacheFolder();

}  // namespace base
