#pragma once

#include <QPainter>
#include <QRect>

#include "pictures/metafile/Metafile.h"

namespace painting {

// Plays a metafile's records into `target`: the metafile's frame is mapped
// onto the rectangle, and drawing is clipped to it, so a damaged file can
// never draw outside the place it was given.
void PaintMetafile(QPainter& painter, const pictures::metafile::Metafile& metafile, const QRect& target);

}  // namespace painting
