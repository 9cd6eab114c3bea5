/*
 * Maps the user's Windows display language to German, whatever its regional variant, or else
 * English.
 */
#include "framework/Language.h"

#include "framework/win32/Win32.h"

namespace afx {

Language GetUserUiLanguage() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_GERMAN ? Language::German
                                                                      : Language::English;
}

} // namespace afx
