/*
 * Reduces the texts of the locale variables to one of two languages. LanguageOfLocale finds the
 * locale in effect, then walks the list that outranks it, handing entry after entry to
 * LanguageOfEntry, whose empty answer means "try the next". Nothing is stored, and the environment
 * is not read here.
 */
#include "framework/Language.h"

#include <cctype>
#include <optional>
#include <string>

namespace afx {
namespace {

bool IsSet(const char* value) {
    return value && *value;
}

// The language an entry names, when the program's resources come in it.
std::optional<Language> LanguageOfEntry(std::string_view entry) {
    if (entry == "C" || entry == "POSIX" || entry.starts_with("C.") || entry.starts_with("C@"))
        return Language::English;
    // Reading stops at the territory, charset or modifier, so "de_AT.UTF-8" gives "de"; a longer
    // code such as "deu" matches nothing.
    std::string code;
    for (const char ch : entry) {
        if (ch == '_' || ch == '-' || ch == '.' || ch == '@')
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (code == "en")
        return Language::English;
    if (code == "de")
        return Language::German;
    return std::nullopt;
}

} // namespace

Language LanguageOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                          const char* lang) {
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    const std::string_view localeName = IsSet(locale) ? locale : "C";
    if (IsSet(language) && localeName != "C" && localeName != "POSIX") {
        std::string_view list = language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            // An empty entry, as in "fr::de", matches nothing and is passed over.
            if (const auto found = LanguageOfEntry(list.substr(0, colon)))
                return *found;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return LanguageOfEntry(localeName).value_or(Language::English);
}

} // namespace afx
