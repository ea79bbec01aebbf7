#pragma once

#include <QString>

#include "windows/Unit1.h"

namespace catalogue {
}  // namespace catalogue
