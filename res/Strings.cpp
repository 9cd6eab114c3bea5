/*
 * Keeps the language in effect for the program's resources and serves texts in it. The dialog and
 * menu lookups read it through GetResourceLanguage, so one call of SetResourceLanguage switches
 * them all. ShownFailure goes the other way round from a normal lookup: it finds an id by its
 * English text, then takes that id's text in the current language.
 */
#include "framework/Resource.h"
#include "res/Failures.h"
#include "res/StringTables.h"

#include <string>

namespace res {
namespace {

afx::Language g_language = afx::Language::English;

} // namespace

// Translates line by line and keeps the line breaks. With German set, the English text of entry
// 311 followed by a server's status line gives "Keine Verbindung zum Server möglich", a line break
// and the status unchanged.
std::string ShownFailure(std::string_view failure) {
    const auto english = StringTable(afx::Language::English);
    std::string shown;
    while (true) {
        const std::size_t end = failure.find('\n');
        const std::string_view line = failure.substr(0, end);
        const char* text = nullptr;
        // Only ids 300 to 359 count, so a line that happens to equal some other text of the
        // program stays as it is. The whole line must match, so rewording a failure in the client
        // without the English table leaves it untranslated.
        for (const StringEntry& entry : english)
            if (entry.id >= IDS_FAILURE_STEP_FIRST && entry.id <= IDS_FAILURE_LAST &&
                line == entry.text)
                text = FindString(g_language, entry.id);
        shown += text ? std::string_view(text) : line;
        if (end == std::string_view::npos)
            return shown;
        shown += '\n';
        // When the break is the last character, end + 1 equals the length, which substr accepts:
        // the next pass adds an empty line and ends, so the trailing break is kept.
        failure = failure.substr(end + 1);
    }
}

} // namespace res

// Null when the current table lacks the id. The text is a constant, so a pointer taken earlier
// stays valid after a language change but keeps the old language.
const char* afx::FindStringResource(UINT nID) {
    return res::FindString(res::g_language, nID);
}

afx::Language afx::GetResourceLanguage() {
    return res::g_language;
}

// Affects later lookups only; texts already fetched have to be fetched again to change. The value
// serves as an array index and must be one of the table languages.
void afx::SetResourceLanguage(Language language) {
    res::g_language = language;
}
