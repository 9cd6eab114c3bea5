/*
 * Judges and takes apart text without opening anything. IsWebAddress decides by the scheme, by
 * something following it and by the absence of blanks; SplitCommandLine gathers arguments in a
 * single pass. An unfinished quote or escape discards what was gathered so far, so an empty result
 * may mean a malformed line as well as a blank one.
 */
#include "framework/Launch.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace afx {

BOOL IsWebAddress(LPCTSTR lpszText) {
    if (!lpszText)
        return FALSE;
    const std::string_view text(lpszText);
    std::string scheme;
    const auto colon = text.find("://");
    if (colon == std::string_view::npos)
        return FALSE;
    for (const char c : text.substr(0, colon))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return FALSE;
    if (text.size() == colon + 3)
        return FALSE;
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20)
            return FALSE;
    return TRUE;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty argument from none: "a '' b" gives three arguments, since the quotes set this
    // flag although current stays empty.
    bool inArgument = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            if (++i == commandLine.size())
                return {};
            current += commandLine[i];
        } else if (c == '\'') {
            const auto end = commandLine.find('\'', i + 1);
            if (end == std::string::npos)
                return {};
            current.append(commandLine, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == commandLine.size())
                    return {};
                if (commandLine[i] == '"')
                    break;
                // Before other characters the backslash is kept, so "\n" within double quotes
                // stays two characters.
                if (commandLine[i] == '\\' && i + 1 < commandLine.size() &&
                    std::strchr("\"`$\\", commandLine[i + 1]))
                    ++i;
                current += commandLine[i];
            }
        } else {
            current += c;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

} // namespace afx
