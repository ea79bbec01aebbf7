#pragma once

#include "checking/Findings.h"
#include "installers/ProgramDetails.h"

namespace disc {
class DiscRoot;
}
namespace catalogue {
struct DiscWalk;
}

namespace checking {

// Checks a walked disc. With decodePictures, every screenshot is decoded in
// full as the screenshot window would show it; otherwise only its presence is
// checked. Every installer a list opens is read once (with its SHA-256 when
// `hashing` asks for it, for the catalogue export).
CheckReport CheckDisc(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decodePictures,
                      installers::Hashing hashing = installers::Hashing::Skip);

}  // namespace checking
