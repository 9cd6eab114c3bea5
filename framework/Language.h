// The user's interface language, among the languages of the program's resources
// (framework/Resource.h): the first of the user's languages that they come in,
// English when none is.
#pragma once

#include "framework/Resource.h"

#include <string_view>

namespace afx {

// Windows: the user's UI language (GetUserDefaultUILanguage). Linux: the locale's
// message languages as gettext reads them from the environment.
Language GetUserUiLanguage();

// Linux's reading, platform-free; null or empty values are unset. The languages of
// LANGUAGE (a colon-separated list) come first, then the locale, the first set of
// LC_ALL, LC_MESSAGES and LANG; LANGUAGE counts for nothing under the "C" or
// "POSIX" locale, which is English. An entry names its language by its first
// letters ("de", "de_AT.UTF-8", "de@euro").
Language LanguageOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                          const char* lang);

} // namespace afx
