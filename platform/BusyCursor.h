#pragma once

namespace platform {

// The busy pointer over every window of the program, until as many ShowIdle
// as ShowBusy have come (Qt's override cursors stack).
void ShowBusy();
void ShowIdle();

// The busy pointer over every window of the program while it lives, shown at
// once (a copy out of an image may keep the event loop from running).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace platform
