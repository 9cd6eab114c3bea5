/*
 * Gives the store's tests direct access to Windows data protection and the registry, beside the
 * code under test. One function seals a password with DPAPI under extra entropy, so that an
 * ordinary open must fail. The others address a single application's key below HKEY_CURRENT_USER
 * through AppKeyPath: they delete it, count the values in its Account subkey, or export it with
 * reg.exe through a temporary file and reduce the UTF-16 text to searchable 8-bit lines.
 */
#include "tests/settings_store/PlatformSupport.h"

#include <windows.h>

#include <wincrypt.h>
// dpapi.h uses the types of wincrypt.h.
#include <dpapi.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace store_test {

namespace {

std::string AppKeyPath(const std::string& appName) {
    return "software\\Halvenox\\" + appName;
}

} // namespace

std::vector<unsigned char> BlockOfAnotherKey(std::string_view password) {
    std::vector<BYTE> bytes(password.begin(), password.end());
    // DPAPI opens a block only when given the entropy it was sealed with, so a caller that passes
    // none is refused although the user is the same.
    BYTE entropyBytes[] = {'o', 't', 'h', 'e', 'r'};
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB entropy{sizeof entropyBytes, entropyBytes};
    DATA_BLOB out{};
    if (!::CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return {};
    // DPAPI allocates the output, so it is copied before LocalFree releases it.
    std::vector<unsigned char> block(out.pbData, out.pbData + out.cbData);
    ::LocalFree(out.pbData);
    return block;
}

void DeleteAppKey(const std::string& appName) {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, AppKeyPath(appName).c_str());
}

std::optional<unsigned long> AccountValueCount(const std::string& appName) {
    HKEY key = nullptr;
    // A missing key gives nullopt, which stays distinct from a key that exists with 0 values.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (AppKeyPath(appName) + "\\Account").c_str(), 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD values = 0;
    const LONG result = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return values;
}

RegistryExport ExportAppKey(const std::string& appName) {
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof folder, folder);
    // The process id keeps parallel runs apart, and deleting a leftover first means a failed
    // export cannot return old content.
    const std::string file = std::string(folder) + "mobrik-store-export-" +
                             std::to_string(::GetCurrentProcessId()) + ".reg";
    ::DeleteFileA(file.c_str());
    const std::string command = "reg export \"HKEY_CURRENT_USER\\" + AppKeyPath(appName) + "\" \"" +
                                file + "\" /y >NUL 2>&1";
    RegistryExport result;
    result.ok = std::system(command.c_str()) == 0;
    {
        // The inner scope closes the stream before the file is deleted, since Windows refuses to
        // delete a file that is open this way.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        result.raw = bytes.str();
    }
    ::DeleteFileA(file.c_str());
    // UTF-16LE with a byte order mark: keep each unit's low byte, without CRs.
    for (std::size_t i = 2; i + 1 < result.raw.size(); i += 2)
        if (result.raw[i] != '\r')
            result.text += result.raw[i];
    // Joins wrapped hex lists by removing the backslash, the newline and the indentation:
    // "hex:01,\", newline, "  02" becomes "hex:01,02".
    for (std::size_t at; (at = result.text.find("\\\n")) != std::string::npos;) {
        std::size_t end = at + 2;
        while (end < result.text.size() && result.text[end] == ' ')
            ++end;
        result.text.erase(at, end - at);
    }
    return result;
}

} // namespace store_test
