/*
 * Chooses the user's language from the locale variables, passed in gettext's order of precedence,
 * null where unset.
 */
#include "framework/Language.h"

#include <cstdlib>

namespace afx {

Language GetUserUiLanguage() {
    return LanguageOfLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                            std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

} // namespace afx
