#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The user's own languages, as the desktop's locale gives them: what an
// installer's languages are ordered by, in the window and on the command line.
namespace installing {

// The locale the desktop gives messages in: LC_ALL, else LC_MESSAGES, else
// LANG, the first one set and not empty; nothing without any.
std::optional<std::string> DesktopLocale();

// The handheld's languages of that locale, best first
// (installers::LanguagesOfLocale); none for "C" or without a locale.
std::vector<uint16_t> DesktopLanguages();

}  // namespace installing
