#include "browsing/State.h"

int32_t CurrentPlatform = 0;
uint8_t OldSoftMode = 0;
uint8_t AboutShown = 0;
