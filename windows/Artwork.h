#pragma once

#include <optional>

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

// The artwork compiled into the program, under ":/assets/<file>". Screens of
// twice the density or more get the pictures drawn at twice the size
// ("<name>@2x.<ext>"), marked with their pixel ratio so that they keep their
// size in logical pixels.
QPixmap LoadArtwork(const char* file, qreal devicePixelRatio);

// The program's icon, at 32 and 64 pixels.
QIcon ArtworkIcon();

// The bytes of a compiled-in file ("skin.rgn"); nothing when the build left it out.
std::optional<QByteArray> ArtworkBytes(const char* file);
