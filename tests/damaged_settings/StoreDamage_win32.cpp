/*
 * Writes one raw registry value below HKEY_CURRENT_USER and reports a failure of either step as
 * false.
 */
#include "tests/damaged_settings/StoreDamage.h"

#include <windows.h>

namespace damaged {

bool PutValue(const std::string& appName, const char* entry, unsigned long type,
              const std::string& data) {
    const std::string path = "software\\Halvenox\\" + appName + "\\Account";
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // Empty data still gets a valid pointer, with a size of 0.
    static const BYTE none = 0;
    const BYTE* bytes = data.empty() ? &none : reinterpret_cast<const BYTE*>(data.data());
    // The size leaves out any terminating null, so text can be stored unterminated.
    const bool stored = ::RegSetValueExA(key, entry, 0, type, bytes,
                                         static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return stored;
}

} // namespace damaged
