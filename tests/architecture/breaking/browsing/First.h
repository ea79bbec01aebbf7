#pragma once

#include "browsing/Second.h"
