#pragma once

#include <QRect>

#include "browsing/Layout.h"

// A place of the layout as Qt takes it.
inline QRect ToQRect(const browsing::layout::Rect& rect)
{
    return QRect(rect.left, rect.top, rect.width, rect.height);
}
