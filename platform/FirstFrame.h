#pragma once

#include <functional>

class QWidget;

namespace platform {

// Calls `shown` once, in the event loop's turn after `window` first painted,
// when its first frame has gone to the display. For start-up measurements.
void WhenFirstFrameShown(QWidget* window, std::function<void()> shown);

}  // namespace platform
