#pragma once

#include <QPainter>
#include <QRect>

#include "pictures/Metafile.h"

// Plays a metafile's records into `target`: the metafile's frame is mapped
// onto the rectangle, and drawing is clipped to it.
void PaintMetafile(QPainter& painter, const pictures::Metafile& metafile, const QRect& target);
