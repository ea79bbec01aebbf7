#pragma once

#include <string>

namespace shelf {

// Orders two versions as the handheld's numbers: their runs of digits
// compared as numbers ("1.10" after "1.9", "10.03" the same as "10.3"),
// anything else between them as bytes, a version that goes on after the
// other ends after it ("1.2.1" after "1.2"). No version ("") comes before
// every other. Negative, zero or positive, as a before, like or after b.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace shelf
