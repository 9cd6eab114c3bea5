// The program's texts are 8-bit text in the system's code page: Windows-1252 on
// Windows, UTF-8 on Linux. The non-ASCII characters they use:
#pragma once

#ifdef _WIN32
#define RES_AUML "\xE4"
#define RES_OUML "\xF6"
#define RES_UUML "\xFC"
#define RES_SZLIG "\xDF"
#define RES_HELLIP "\x85"
#else
#define RES_AUML "\xC3\xA4"
#define RES_OUML "\xC3\xB6"
#define RES_UUML "\xC3\xBC"
#define RES_SZLIG "\xC3\x9F"
#define RES_HELLIP "\xE2\x80\xA6"
#endif
