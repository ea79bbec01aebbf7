/*
 * Looks up the desktop's message locale in the environment and turns it into the handheld's
 * languages; a variable that is set but empty counts as unset, so the next one is tried.
 */
#include "installing/DesktopLanguages.h"

#include <cstdlib>

#include "installers/Languages.h"

namespace installing {

std::optional<std::string> DesktopLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] != '\0')
            return std::string(value);
    }
    return std::nullopt;
}

std::vector<uint16_t> DesktopLanguages()
{
    const std::optional<std::string> locale = DesktopLocale();
    return locale ? installers::LanguagesOfLocale(*locale) : std::vector<uint16_t>{};
}

}  // namespace installing
