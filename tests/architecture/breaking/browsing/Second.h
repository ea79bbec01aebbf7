#pragma once

#include "browsing/First.h"

namespace browsing {
}  // namespace browsing
