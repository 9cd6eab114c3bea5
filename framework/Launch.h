// Opening things outside the program: a web address, a command line, the desktop's
// default mail program. Each returns once the request is handed on (the program
// started, the address given to the desktop); none waits for what it opened.
//
// Linked, not chosen at run time: OpenWebAddress, RunCommandLine and the default mail
// program's two are defined by afx_Launch's backend share
// (framework/<backend>/Launch.cpp) in the program and again by fake_Launch
// (tests/fakes/FakeLaunch.cpp) in the tests that link the fake in its place;
// IsWebAddress and SplitCommandLine (framework/Launch.cpp) are the same in both.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <string>
#include <vector>

namespace afx {

// A web address: http or https, no white space. What else the user types is taken
// for a command line.
BOOL IsWebAddress(LPCTSTR lpszText);

// A command line split into its arguments by the rules of a desktop entry's Exec
// line: white space separates, double quotes group (a backslash escapes ", `, $
// and \ within them), single quotes group as typed, a backslash outside quotes
// escapes the next character. Nothing is expanded. Empty when the line has no
// argument or an unclosed quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Opens an http or https address the desktop's way (Linux: its URL handler,
// xdg-open's choice; Windows: the shell's). FALSE for anything else.
BOOL OpenWebAddress(LPCTSTR lpszAddress);

// Runs a command line directly, never through a shell: Linux splits it as
// SplitCommandLine does and finds the program on PATH; Windows passes it to the
// program its first word (quoted, or up to the first blank) names. The token, when
// there is one, reaches the program as XDG_ACTIVATION_TOKEN (Linux), so that the
// desktop lets it take the focus.
BOOL RunCommandLine(LPCTSTR lpszCommandLine, LPCTSTR lpszActivationToken = nullptr);

// Whether the desktop names a default mail program (Linux: the handler of
// x-scheme-handler/mailto by the XDG MIME applications rules; Windows: the
// default of Software\Clients\Mail, the user's before the machine's, with a
// shell\open\command).
BOOL HasDefaultMailProgram();
// Starts the desktop's default mail program without an address, the token as
// RunCommandLine passes it. FALSE when there is none or it could not start.
BOOL StartDefaultMailProgram(LPCTSTR lpszActivationToken = nullptr);

} // namespace afx
