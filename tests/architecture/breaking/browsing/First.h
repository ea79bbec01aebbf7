#pragma once

#include "browsing/Second.h"

namespace browsing {
}  // namespace browsing
