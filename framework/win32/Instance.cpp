// The one running copy on Windows. The claim is a mutex "Local\<name>-<SID>": the
// session's namespace, this user's own name; it goes when its last handle closes,
// so also when the process crashes. The listening copy keeps a record of its
// window, its process and its message in a mapping "Local\<name>-<SID>-window"
// that goes with it; a later start posts the request to that window after checking
// that the window still belongs to that process.
#include "framework/Instance.h"

#include "framework/win32/Win32.h"

#include <sddl.h>

#include <cstdint>
#include <string>

namespace afx {

namespace {

constexpr DWORD kPollMs = 20;

struct WindowRecord {
    std::uint64_t window;
    DWORD process;
    UINT message;
};

std::string UserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    std::string sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPSTR text = nullptr;
        if (::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                     &text)) {
            sid = text;
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return sid;
}

// The kernel objects' names; empty when the user cannot be told, or the name
// would reach into another namespace.
std::string ObjectName(LPCTSTR name, const char* suffix = "") {
    if (!name || !*name || std::string(name).find('\\') != std::string::npos)
        return {};
    static const std::string sid = UserSid();
    if (sid.empty())
        return {};
    return std::string("Local\\") + name + '-' + sid + suffix;
}

HANDLE g_claim = nullptr;  // held until the process ends
HANDLE g_record = nullptr; // the mapping with the listening window's record

bool Runs(const std::string& mutexName) {
    const HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, mutexName.c_str());
    if (mutex) {
        ::CloseHandle(mutex);
        return true;
    }
    return ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool Post(const std::string& recordName, WPARAM request) {
    const HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, recordName.c_str());
    if (!mapping)
        return false;
    WindowRecord record{};
    if (const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof record)) {
        record = *static_cast<const WindowRecord*>(view);
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
    const auto hWnd = reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(record.window));
    DWORD owner = 0;
    if (!hWnd || !::IsWindow(hWnd) || !::GetWindowThreadProcessId(hWnd, &owner) ||
        owner != record.process || record.message < WM_USER)
        return false;
    // The start a user just made may give the foreground away; the running copy
    // could not take it itself.
    ::AllowSetForegroundWindow(record.process);
    return ::PostMessageA(hWnd, record.message, request, 0) != 0;
}

} // namespace

InstanceClaim ClaimInstance(LPCTSTR lpszName) {
    if (g_claim)
        return InstanceClaim::First;
    const std::string name = ObjectName(lpszName);
    if (name.empty())
        return InstanceClaim::Unknown;
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    if (!mutex)
        return error == ERROR_ACCESS_DENIED ? InstanceClaim::Running : InstanceClaim::Unknown;
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return InstanceClaim::Running;
    }
    g_claim = mutex;
    return InstanceClaim::First;
}

BOOL ListenForInstanceRequests(LPCTSTR lpszName, HWND hWnd, UINT message) {
    const std::string name = ObjectName(lpszName, "-window");
    if (!g_claim || g_record || name.empty() || !hWnd)
        return FALSE;
    const HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(WindowRecord), name.c_str());
    if (!mapping)
        return FALSE;
    // Another process of this user made it first: not ours to fill.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mapping);
        return FALSE;
    }
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(WindowRecord));
    if (!view) {
        ::CloseHandle(mapping);
        return FALSE;
    }
    *static_cast<WindowRecord*>(view) =
        WindowRecord{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hWnd)),
                     ::GetCurrentProcessId(), message};
    ::UnmapViewOfFile(view);
    g_record = mapping;
    return TRUE;
}

BOOL SendInstanceRequest(LPCTSTR lpszName, WPARAM request, DWORD timeoutMs) {
    if (request != INSTANCE_SHOW && request != INSTANCE_EXIT)
        return FALSE;
    const std::string name = ObjectName(lpszName, "-window");
    if (name.empty())
        return FALSE;
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (Post(name, request))
            return TRUE;
        if (::GetTickCount() - start >= timeoutMs)
            return FALSE;
        ::Sleep(kPollMs);
    }
}

BOOL WaitForNoInstance(LPCTSTR lpszName, DWORD timeoutMs) {
    const std::string name = ObjectName(lpszName);
    if (name.empty())
        return FALSE;
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (!Runs(name))
            return TRUE;
        if (::GetTickCount() - start >= timeoutMs)
            return FALSE;
        ::Sleep(kPollMs);
    }
}

} // namespace afx
