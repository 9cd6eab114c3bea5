#include "tests/checkcycle/Hangup.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace checkcycle_test {

bool Hangup(int pid) {
#ifdef _WIN32
    // Wine runs a Unix program named by its Unix path; its start is enough, the
    // caller waits for the effect.
    std::string command = "/bin/kill -HUP " + std::to_string(pid);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
#else
    return kill(pid, SIGHUP) == 0;
#endif
}

} // namespace checkcycle_test
