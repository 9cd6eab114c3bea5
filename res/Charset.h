// The program's texts are 8-bit text in the system's code page: Windows-1252 on
// Windows, UTF-8 on Linux. The one non-ASCII letter they use:
#pragma once

#ifdef _WIN32
#define RES_UUML "\xFC"
#else
#define RES_UUML "\xC3\xBC"
#endif
