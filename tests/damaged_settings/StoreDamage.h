// What the damaged-settings test needs of the platform itself, kept apart so that
// no test file mixes <windows.h> with the Part headers' `using namespace afx`.
#pragma once

#include <string>

namespace damaged {

#ifdef _WIN32
// Registry value types, as Windows numbers them.
constexpr unsigned long kRegNone = 0;
constexpr unsigned long kRegSz = 1;
constexpr unsigned long kRegExpandSz = 2;
constexpr unsigned long kRegBinary = 3;
constexpr unsigned long kRegDword = 4;
constexpr unsigned long kRegMultiSz = 7;
constexpr unsigned long kRegQword = 11;

// Stores data of that type, byte for byte, as a value of the application's
// "Account" key, creating the key path.
bool PutValue(const std::string& appName, const char* entry, unsigned long type,
              const std::string& data);
#else
// Sets or clears a file's immutable attribute, which stops writes, renames and
// removal even by root; false when the file system or the caller may not.
bool SetImmutable(const std::string& path, bool on);
// Whether the file can be opened for writing now.
bool Writable(const std::string& path);
#endif

} // namespace damaged
