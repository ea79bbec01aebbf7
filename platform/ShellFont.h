#pragma once

#include <QFont>

namespace platform {

// The windows' font: a sans face 11 pixels high, so that text rows are 13
// pixels tall whatever the screen's dots per inch.
QFont ShellFont();

}  // namespace platform
