#pragma once

#include <QString>

#include "windows/Unit1.h"
