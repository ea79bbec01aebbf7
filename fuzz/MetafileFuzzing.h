#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/Picture.h"

// Shared by the two metafile targets: a parsed metafile is also played, as
// the screenshot window would, since most of what a record can ask for
// (transforms, fonts, pen widths, huge coordinates) only costs at drawing.
namespace fuzzing {

// Starts the offscreen GUI application that fonts and painting need.
void StartPainting(int* argc, char*** argv);

using MetafileDecoder = std::unique_ptr<pictures::Picture> (*)(const std::vector<uint8_t>&);

// Decodes; when that succeeds, checks the result and plays it.
void DecodeAndPlay(MetafileDecoder decode, const uint8_t* data, size_t size);

} // namespace fuzzing
