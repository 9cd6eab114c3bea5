#include "framework/Launch.h"

#include "framework/win32/Win32.h"

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

// The Clients\Mail default as the platform's mail-client registration has it: the
// key's default value names the client, whose shell\open\command starts it. The
// user's choice (HKCU) before the machine's.

namespace afx {

namespace {

constexpr char kMailClients[] = "Software\\Clients\\Mail";
// The shell reports success with a value above this.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

std::optional<std::string> DefaultValue(::HKEY root, const std::string& subKey) {
    DWORD type = 0;
    DWORD size = 0;
    // REG_SZ, or REG_EXPAND_SZ with the environment's names expanded.
    if (::RegGetValueA(root, subKey.c_str(), nullptr, RRF_RT_REG_SZ, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return std::nullopt;
    std::vector<char> value(size);
    if (::RegGetValueA(root, subKey.c_str(), nullptr, RRF_RT_REG_SZ, &type, value.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::string text(value.data());
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> FromUserThenMachine(const std::string& subKey) {
    if (auto value = DefaultValue(HKEY_CURRENT_USER, subKey))
        return value;
    return DefaultValue(HKEY_LOCAL_MACHINE, subKey);
}

std::optional<std::string> DefaultMailCommand() {
    const auto client = FromUserThenMachine(kMailClients);
    if (!client || client->find('\\') != std::string::npos)
        return std::nullopt;
    return FromUserThenMachine(std::string(kMailClients) + "\\" + *client +
                               "\\shell\\open\\command");
}

// The program a command line names: its first word, quoted or up to the first
// blank. Named apart, so that CreateProcess never guesses among the prefixes of a
// path with blanks.
std::string ProgramOf(const std::string& commandLine) {
    std::size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    if (commandLine[start] == '"') {
        const auto end = commandLine.find('"', start + 1);
        return end == std::string::npos ? std::string()
                                        : commandLine.substr(start + 1, end - start - 1);
    }
    const auto end = commandLine.find_first_of(" \t", start);
    return commandLine.substr(start, end == std::string::npos ? end : end - start);
}

} // namespace

BOOL OpenWebAddress(LPCTSTR lpszAddress) {
    if (!IsWebAddress(lpszAddress))
        return FALSE;
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(nullptr, "open", lpszAddress, nullptr, nullptr, SW_SHOWNORMAL));
    return result > kShellExecuteErrorLimit ? TRUE : FALSE;
}

BOOL RunCommandLine(LPCTSTR lpszCommandLine, LPCTSTR /*lpszActivationToken*/) {
    const std::string commandLine = lpszCommandLine ? lpszCommandLine : "";
    const std::string program = ProgramOf(commandLine);
    if (program.empty())
        return FALSE;
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A bare program name is looked up as the shell would, on the search path.
    std::string path = program;
    if (program.find_first_of("\\/:") == std::string::npos) {
        char found[MAX_PATH];
        const DWORD length =
            ::SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr);
        if (length == 0 || length >= MAX_PATH)
            return FALSE;
        path = found;
    }
    if (!::CreateProcessA(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return FALSE;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return TRUE;
}

BOOL HasDefaultMailProgram() {
    return DefaultMailCommand() ? TRUE : FALSE;
}

BOOL StartDefaultMailProgram(LPCTSTR lpszActivationToken) {
    const auto command = DefaultMailCommand();
    return command ? RunCommandLine(command->c_str(), lpszActivationToken) : FALSE;
}

} // namespace afx
