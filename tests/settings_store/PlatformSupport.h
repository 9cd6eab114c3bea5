// What the store's tests need to see of the platform itself (store_platform_support,
// also linked by tests/damaged_settings).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store_test {

// A block in the platform's protected form that this user's protection cannot
// open, as one of another user: DPAPI under other terms (additional entropy), or
// a libsodium block for the value Password sealed by a random key that is not the
// user's.
std::vector<unsigned char> BlockOfAnotherKey(std::string_view password);

#ifndef _WIN32
// The user's key as the keyring holds it (the first item under its schema), or
// nothing.
std::optional<std::vector<unsigned char>> UserKey();
// The bytes sealed by this key in the backend's earlier form (version 1:
// secretbox, bound to no name), as stores written before hold them.
std::vector<unsigned char> SealedAsVersion1(std::string_view bytes,
                                            const std::vector<unsigned char>& key);
// The bytes of a version 2 block (XChaCha20-Poly1305) opened by this key with
// these associated data, or nothing.
std::optional<std::string> OpenVersion2(const std::vector<unsigned char>& block,
                                        std::string_view associatedData,
                                        const std::vector<unsigned char>& key);

// The user's login keyring in the Secret Service locked, as after a suspend or
// by the desktop's lock; and unlocked with its password, as the user would at
// another program's prompt (tests/fixtures/with-keyring.sh gives the password).
bool LockKeyring();
bool UnlockKeyring(std::string_view password);
#endif

#ifdef _WIN32
// HKEY_CURRENT_USER\software\Halvenox\<appName> and everything below it.
void DeleteAppKey(const std::string& appName);
// The number of values in the application's Account key; nothing without the key.
std::optional<unsigned long> AccountValueCount(const std::string& appName);

// The application's key as Wine's reg.exe exports it: the raw file (UTF-16), and
// its text made 8-bit with the continuation lines of long hex lists joined.
struct RegistryExport {
    bool ok = false;
    std::string raw;
    std::string text;
};
RegistryExport ExportAppKey(const std::string& appName);
#endif

} // namespace store_test
