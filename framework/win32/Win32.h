// <windows.h> for the Win32 backend. Include it after every framework header:
// its macros would otherwise rename the framework's own declarations.
#pragma once

#include <windows.h>

#undef AppendMenu
#undef DefWindowProc
#undef GetProfileInt
#undef GetProfileString
#undef LoadIcon
#undef LoadMenu
#undef LoadString
#undef MessageBox
#undef PlaySound
#undef PostMessage
#undef SendMessage
#undef Shell_NotifyIcon
#undef WriteProfileString
