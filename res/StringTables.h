// The program's string tables, one per language of framework/Resource.h, as
// constants: the dialog templates and the menus take their texts from them when
// they are compiled, the framework finds them by number (res/Strings.cpp). Each
// table holds every id of the other.
#pragma once

#include "framework/Resource.h"
#include "res/StringEntry.h"
#include "res/Strings_de.h"
#include "res/Strings_en.h"

#include <span>

namespace res {

inline constexpr std::span<const StringEntry> kStringTables[afx::kLanguageCount] = {
    kEnglishStrings, // afx::Language::English
    kGermanStrings,  // afx::Language::German
};

constexpr std::span<const StringEntry> StringTable(afx::Language language) {
    return kStringTables[static_cast<std::size_t>(language)];
}

// The entry of that id in that language's table; null when it has none.
constexpr const char* FindString(afx::Language language, unsigned id) {
    for (const StringEntry& entry : StringTable(language))
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

namespace detail {
// Never defined, and not constant: a template naming an id that a table lacks does
// not compile.
const char* MissingString(unsigned id);
} // namespace detail

// A template's text: the entry of that id, which the table must hold.
constexpr const char* TemplateText(afx::Language language, unsigned id) {
    const char* text = FindString(language, id);
    return text ? text : detail::MissingString(id);
}

} // namespace res
