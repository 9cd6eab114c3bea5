#include "framework/Sound.h"

#include "framework/win32/Win32.h"

// WIN32_LEAN_AND_MEAN leaves the multimedia API out of <windows.h>.
#include <mmsystem.h>
#undef PlaySound

namespace afx {

BOOL PlaySound(LPCTSTR pszSound, HINSTANCE hmod, DWORD fdwSound) {
    if (!pszSound)
        return ::PlaySoundA(nullptr, nullptr, 0);
    if (fdwSound != (SND_RESOURCE | SND_ASYNC))
        return FALSE;
    // FindResource's "null is the program" holds for PlaySound too, but say it plainly.
    if (!hmod)
        hmod = ::GetModuleHandleA(nullptr);
    // An asynchronous play reports success before it looks: look first.
    if (!::FindResourceA(hmod, pszSound, "WAVE"))
        return FALSE;
    return ::PlaySoundA(pszSound, hmod, fdwSound);
}

} // namespace afx
