#pragma once

#include <QPainter>

#include "pictures/metafile/Metafile.h"

// The records the player hands on to be drawn with the painter's text and
// image machinery: text, and the raster operations with or without a bitmap.
namespace painting::playing {

class DeviceContext;  // painting/MetafileDeviceContext.h

// Moves the current position past the text when the alignment says so.
void DrawText(QPainter& painter, DeviceContext& dc, const pictures::metafile::TextOut& r);
void DrawPatBlt(QPainter& painter, const DeviceContext& dc, const pictures::metafile::PatBlt& r);
void DrawBitmap(QPainter& painter, const DeviceContext& dc, const pictures::metafile::Bitmap& r);

}  // namespace painting::playing
