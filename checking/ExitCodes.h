#pragma once

#include "checking/Findings.h"

namespace checking {

// The exit codes of --check and --catalogue.
inline constexpr int kNoProblems = 0;     // a clean disc, notes aside
inline constexpr int kProblemsFound = 1;  // the disc has problems
inline constexpr int kCannotCheck = 2;    // a root that cannot be checked

inline int CheckExitCode(const CheckReport& report)
{
    return report.Problems() == 0 ? kNoProblems : kProblemsFound;
}

}  // namespace checking
