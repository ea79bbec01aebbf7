#pragma once

#include <QImage>

#include "pictures/Picture.h"

namespace painting {

// A decoded picture's pixels as an image of its own: the image owns a copy,
// so it outlives the picture it came from.
QImage ToQImage(const pictures::Image& image);

}  // namespace painting
