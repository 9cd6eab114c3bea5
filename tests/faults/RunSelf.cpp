#include "tests/faults/RunSelf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#endif

#include <cstdio>
#include <mutex>

#ifndef _WIN32
extern char** environ;
#endif

namespace faults_test {
namespace {

#ifdef _WIN32
std::string SystemMessage(DWORD error) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = "error " + std::to_string(error);
    if (length > 0 && text) {
        std::string said(text, length);
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
            said.pop_back();
        message += " (" + said + ")";
    }
    if (text)
        ::LocalFree(text);
    return message;
}

// An exit code that is an NTSTATUS of severity error is the exception that ended it.
std::string Ending(DWORD code) {
    if ((code & 0xC0000000u) == 0xC0000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        return std::string("exception ") + hex;
    }
    return "exit code " + std::to_string(static_cast<int>(code));
}

// Windows hands a new process every inheritable handle of its parent: the write end
// of one child's pipe is inheritable only while that child is being created, under
// this lock, so that no other child keeps it open (and its reader waiting for the
// end) after its own child has gone.
std::mutex g_creating;

} // namespace

ChildRun RunSelf(const std::vector<std::string>& arguments) {
    ChildRun run;
    wchar_t self[MAX_PATH];
    const DWORD selfLength = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (selfLength == 0 || selfLength == MAX_PATH) {
        run.failure = "GetModuleFileName: " + SystemMessage(::GetLastError());
        return run;
    }
    std::wstring commandLine = L"\"" + std::wstring(self, selfLength) + L"\"";
    for (const std::string& argument : arguments) // plain words: no quoting needed
        commandLine += L" " + std::wstring(argument.begin(), argument.end());

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        run.failure = "CreatePipe: " + SystemMessage(::GetLastError());
        return run;
    }
    PROCESS_INFORMATION process{};
    {
        const std::lock_guard lock(g_creating);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        const bool created =
            ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
            ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process);
        if (!created)
            run.failure = "CreateProcess: " + SystemMessage(::GetLastError());
        ::CloseHandle(writeEnd);
    }
    if (!run.failure.empty()) {
        ::CloseHandle(readEnd);
        return run;
    }
    run.started = true;
    ::CloseHandle(process.hThread);
    char buffer[4096];
    for (DWORD n = 0; ::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        run.output.append(buffer, n);
    ::CloseHandle(readEnd);
    DWORD code = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.hProcess, &code))
        run.failure = "waiting for the child: " + SystemMessage(::GetLastError());
    else {
        run.exitCode = static_cast<int>(code);
        run.ending = Ending(code);
    }
    ::CloseHandle(process.hProcess);
    return run;
}
#else
std::string SystemMessage(int error) {
    return "errno " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

} // namespace

ChildRun RunSelf(const std::vector<std::string>& arguments) {
    ChildRun run;
    char self[PATH_MAX];
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0) {
        run.failure = "readlink /proc/self/exe: " + SystemMessage(errno);
        return run;
    }
    self[selfLength] = '\0';
    std::vector<std::string> words{self};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Close-on-exec: only the child's own copies, made by dup2, survive its exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.failure = "pipe2: " + SystemMessage(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        run.failure = "posix_spawn: " + SystemMessage(spawned);
        return run;
    }
    run.started = true;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) {
        run.failure = "waitpid: " + SystemMessage(errno);
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.ending = "exit code " + std::to_string(run.exitCode);
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        run.ending = "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return run;
}
#endif

} // namespace faults_test
