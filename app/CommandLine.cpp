/*
 * Turns the raw command line into two switches: the text is cut at spaces and tabs, and each piece
 * is compared whole with the known option names. Quotes get no special handling, and unknown
 * pieces are passed over.
 */
#include "app/CommandLine.h"

#include "framework/String.h"

namespace app {

namespace {

// The option's name after "--" or "/".
bool IsOption(std::string_view argument, std::string_view name) {
    // The length is compared first, so "--trayx" and "--tra" both fail against "tray".
    for (const std::string_view prefix : {std::string_view("--"), std::string_view("/")})
        if (argument.size() == prefix.size() + name.size() &&
            argument.substr(0, prefix.size()) == prefix &&
            afx::SameLetters(argument.substr(prefix.size()), name))
            return true;
    return false;
}

} // namespace

CommandLine ReadCommandLine(std::string_view commandLine) {
    constexpr std::string_view kBlanks = " \t";
    CommandLine options;
    while (!commandLine.empty()) {
        const auto start = commandLine.find_first_not_of(kBlanks);
        if (start == std::string_view::npos)
            break;
        commandLine.remove_prefix(start);
        const std::string_view argument = commandLine.substr(0, commandLine.find_first_of(kBlanks));
        options.bTray = options.bTray || IsOption(argument, "tray");
        options.bExit = options.bExit || IsOption(argument, "exit");
        // The argument holds at least one character, so each round shortens the text and the loop
        // ends.
        commandLine.remove_prefix(argument.size());
    }
    return options;
}

} // namespace app
