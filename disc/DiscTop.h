#pragma once

#include <string_view>

namespace disc {

// The folder a disc's top holds, by which a folder or an image is known to
// be the disc (HoldsDisc, in any letter case); the catalogue's own paths
// below it start with it (catalogue/DiscPaths.h).
inline constexpr std::string_view kCollFolder = "Coll";

}  // namespace disc
