#pragma once

#include <functional>

class QWidget;

namespace platform {

// Calls `shown` once, in the event loop's turn after `window` first painted,
// when its first frame has gone to the display: for start-up measurements,
// and for what the window builds after its first frame.
void WhenFirstFrameShown(QWidget* window, std::function<void()> shown);

}  // namespace platform
