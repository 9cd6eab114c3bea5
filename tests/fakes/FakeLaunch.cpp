/*
 * Turns each start request into a log entry and a kept LaunchRequest, and answers with the result
 * the test chose. The three starting functions share Request, which keeps a refused request as
 * well.
 */
#include "tests/fakes/FakeLaunch.h"

#include "tests/fakes/EventLog.h"

using namespace afx;

namespace fake {

LaunchState& Launch() {
    static LaunchState state;
    return state;
}

void ResetLaunch() {
    Launch() = LaunchState{};
}

const ResetWithAll kResetLaunch(&ResetLaunch);

namespace {

BOOL Request(const char* what, LPCTSTR text, LPCTSTR token) {
    const std::string textString = text ? text : "";
    const BOOL result = Launch().result;
    // The activation token is left out of the log entry; it is found only in the kept request.
    Record(what, {}, {textString}, !result, std::string(what) + "(" + textString + ")");
    Launch().requests.push_back({what, textString, token ? token : ""});
    return result;
}

} // namespace

} // namespace fake

namespace afx {

BOOL OpenWebAddress(LPCTSTR lpszAddress) {
    return fake::Request("OpenWebAddress", lpszAddress, nullptr);
}

BOOL RunCommandLine(LPCTSTR lpszCommandLine, LPCTSTR lpszActivationToken) {
    return fake::Request("RunCommandLine", lpszCommandLine, lpszActivationToken);
}

BOOL HasDefaultMailProgram() {
    return fake::Launch().hasDefaultMailProgram;
}

BOOL StartDefaultMailProgram(LPCTSTR lpszActivationToken) {
    // Without a mail program this returns before Request, so neither the log nor the requests show
    // the attempt.
    if (!fake::Launch().hasDefaultMailProgram)
        return FALSE;
    return fake::Request("StartDefaultMailProgram", nullptr, lpszActivationToken);
}

} // namespace afx
