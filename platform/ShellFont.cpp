/*
 * Builds the font afresh on each call, hinting at a sans-serif substitute should DejaVu Sans be
 * missing.
 */
#include "platform/ShellFont.h"

namespace platform {

QFont ShellFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace platform
