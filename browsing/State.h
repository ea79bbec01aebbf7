#pragma once

#include <cstdint>

// Program-wide state: zero when the program is loaded, reset by FormCreate.
extern int32_t CurrentPlatform;  // 0 none chosen yet, 1 EPOC, 2 SIBO/Series3, 3 SIBO/Siena
extern uint8_t OldSoftMode;      // 1 while "Old Soft" is the chosen category
extern uint8_t AboutShown;       // 1 after the About page replaced the article index
