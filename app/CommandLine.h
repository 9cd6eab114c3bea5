// The program's options on its command line, in either spelling ("--tray" on
// Linux, "/tray" on Windows, any case); any other argument changes nothing.
#pragma once

#include <string_view>

namespace app {

struct CommandLine {
    bool bTray = false; // the start at login (the autostart entries' option)
    bool bExit = false; // ask a running copy to end, then end
};

CommandLine ReadCommandLine(std::string_view commandLine);

} // namespace app
