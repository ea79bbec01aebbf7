#pragma once

#include "browsing/First.h"
