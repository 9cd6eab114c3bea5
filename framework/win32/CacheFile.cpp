#include "framework/CacheFile.h"

#include "framework/win32/Win32.h"

#include <atomic>
#include <string>

namespace afx {

namespace {

// The folder in %LOCALAPPDATA% (a per-user folder that only its user and the system
// may read), made when missing. Empty when there is none.
std::wstring CacheFolder(LPCTSTR folder, bool create) {
    if (!folder || !*folder)
        return {};
    wchar_t home[32768];
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", home, 32768);
    if (length == 0 || length >= 32768)
        return {};
    std::wstring path(home, length);
    path += L'\\';
    for (const char* ch = folder; *ch; ++ch)
        path += static_cast<wchar_t>(static_cast<unsigned char>(*ch)); // ASCII names only
    if (create && !::CreateDirectoryW(path.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    return path;
}

std::wstring Widen(LPCTSTR name) {
    std::wstring wide;
    for (const char* ch = name; *ch; ++ch)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*ch));
    return wide;
}

} // namespace

BOOL ReadCacheFile(LPCTSTR folder, LPCTSTR name, std::string& contents, std::size_t nMaxBytes) {
    contents.clear();
    const std::wstring dir = CacheFolder(folder, false);
    if (dir.empty() || !name)
        return FALSE;
    const HANDLE file = ::CreateFileW((dir + L"\\" + Widen(name)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = ::GetFileInformationByHandle(file, &info) &&
              !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    ok = ok && size <= nMaxBytes;
    if (ok) {
        contents.resize(static_cast<std::size_t>(size));
        std::size_t have = 0;
        while (ok && have < contents.size()) {
            DWORD got = 0;
            ok = ::ReadFile(file, contents.data() + have,
                            static_cast<DWORD>(contents.size() - have), &got, nullptr) &&
                 got > 0;
            have += got;
        }
    }
    ::CloseHandle(file);
    if (!ok)
        contents.clear();
    return ok ? TRUE : FALSE;
}

BOOL WriteCacheFile(LPCTSTR folder, LPCTSTR name, std::string_view contents) {
    const std::wstring dir = CacheFolder(folder, true);
    if (dir.empty() || !name || !*name)
        return FALSE;
    static std::atomic<unsigned> writes{0};
    const std::wstring target = dir + L"\\" + Widen(name);
    const std::wstring temporary = target + L".tmp." + std::to_wstring(::GetCurrentProcessId()) +
                                   L"." + std::to_wstring(writes.fetch_add(1));
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    bool ok = true;
    std::string_view rest = contents;
    while (ok && !rest.empty()) {
        DWORD written = 0;
        ok = ::WriteFile(file, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) &&
             written > 0;
        rest.remove_prefix(written);
    }
    ok = ok && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    // The move replaces a link in the target's place itself, and follows none.
    if (!ok || !::MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}

} // namespace afx
