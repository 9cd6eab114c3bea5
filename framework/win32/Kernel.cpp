/*
 * Forwards to the Win32 calls for version, sleep and time of day; the leading :: keeps the
 * wrappers from calling themselves.
 */
#include "framework/Kernel.h"

#include "framework/win32/Win32.h"

namespace afx {

DWORD GetVersion() {
    return ::GetVersion();
}

void Sleep(DWORD milliseconds) {
    ::Sleep(milliseconds);
}

CString GetTimeOfDayText() {
    char text[64] = {};
    if (::GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text,
                         static_cast<int>(sizeof text)) == 0)
        return CString();
    return CString(text);
}

} // namespace afx
