#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

namespace disc {
class DiscRoot;
}

namespace browsing {

// A screenshot decoded from its disc path (any letter case), read from the
// folder or the image behind `disc`, ready for the screenshot window. Throws
// the error the user sees: "Unknown picture file extension (.gif)", "Cannot
// open file \images\x.bmp" or the decoder's own. A path without an extension
// gives an empty picture.
std::unique_ptr<pictures::Picture> DecodeScreenshot(const disc::DiscRoot& disc, const std::string& discPath);

}  // namespace browsing
