// Protection for the current user: a random 256-bit key of the user's own, kept in
// the Secret Service (libsecret), seals the bytes with libsodium's
// XChaCha20-Poly1305, whose associated data (the version byte and the value's name)
// bind the block to its form and to the value that holds it. The stored block is
// the version byte, the nonce and the ciphertext with its tag. Blocks of version 1
// (secretbox, bound to nothing) still open; the next Protect seals anew.
// Without the Secret Service or the key, or for a block that does not open, there
// is no result: never a readable fallback. A key in a locked keyring is unlocked
// only where the caller lets the desktop ask the user.
// libsecret (GLib) comes before any other header: Qt's `signals` macro clashes with GLib.
#include <libsecret/secret.h>

#include "framework/Protect.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <string_view>

namespace afx {

namespace {

constexpr BYTE kSecretboxVersion = 1; // the earlier form, read only
constexpr BYTE kAeadVersion = 2;
constexpr const char* kSchemaName = "org.halvenox.Mobrik.PasswordKey";
constexpr const char* kApplicationAttribute = "application";
constexpr const char* kApplication = "Mobrik";
constexpr const char* kKeyLabel = "Mobrik password key";
constexpr const char* kKeyContentType = "application/octet-stream";

static_assert(crypto_secretbox_KEYBYTES == crypto_aead_xchacha20poly1305_ietf_KEYBYTES,
              "one key serves both forms");
using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = kSchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {kApplicationAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Wipes the key when it goes out of scope.
class KeyHolder {
public:
    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder() { sodium_memzero(m_key.data(), m_key.size()); }
    Key& Get() { return m_key; }

private:
    Key m_key{};
};

// The keys found, wiped when they go; a list, so that none moves in memory.
using Keys = std::list<KeyHolder>;

// Found: one key or more; Absent: nothing under the schema, locked keyrings
// included, or only items that hold no key; Locked: no key at hand and an item in a
// keyring that is locked (and stayed so, when its unlock was asked for), which may
// be the key; Failed: no Secret Service, or it failed.
enum class Lookup { Found, Absent, Locked, Failed };

// Every key of the user: any program of the same user may store an item under the
// schema, so an item whose secret is no key is passed over, never taken nor
// replaced. Only with mayAsk does a keyring unlock itself, which may show the
// desktop's prompt and wait for the user.
// *pLocked tells whether an item stayed locked, also beside keys found.
Lookup LookUpKeys(Keys& keys, bool mayAsk, bool* pLocked = nullptr) {
    GHashTable* attributes =
        secret_attributes_build(Schema(), kApplicationAttribute, kApplication, nullptr);
    const int flags =
        SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS | (mayAsk ? SECRET_SEARCH_UNLOCK : 0);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        nullptr, Schema(), attributes, static_cast<SecretSearchFlags>(flags), nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        return Lookup::Failed;
    }
    bool locked = false;
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        if (!value) {
            locked = true;
            continue;
        }
        gsize length = 0;
        const gchar* secret = secret_value_get(value, &length);
        if (secret && length == std::tuple_size_v<Key>)
            std::memcpy(keys.emplace_back().Get().data(), secret, length);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    if (pLocked)
        *pLocked = locked;
    return !keys.empty() ? Lookup::Found : locked ? Lookup::Locked : Lookup::Absent;
}

bool CreateKey(Key& key) {
    randombytes_buf(key.data(), key.size());
    SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(key.data()),
                                          static_cast<gssize>(key.size()), kKeyContentType);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, kKeyLabel, value, nullptr, &error,
        kApplicationAttribute, kApplication, nullptr);
    secret_value_unref(value);
    if (error)
        g_error_free(error);
    return stored && !error;
}

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The version byte and the value's name, as the associated data.
std::vector<BYTE> AssociatedData(BYTE version, LPCTSTR name) {
    const std::string_view text(name ? name : "");
    std::vector<BYTE> data(1 + text.size());
    data[0] = version;
    std::copy(text.begin(), text.end(), data.begin() + 1);
    return data;
}

// The block opened by this key, or nothing.
std::optional<std::vector<BYTE>> Open(const std::vector<BYTE>& block, LPCTSTR name,
                                      const Key& key) {
    if (block[0] == kSecretboxVersion) {
        const unsigned char* nonce = block.data() + 1;
        std::vector<BYTE> bytes(block.size() - 1 - crypto_secretbox_NONCEBYTES -
                                crypto_secretbox_MACBYTES);
        if (crypto_secretbox_open_easy(bytes.data(), nonce + crypto_secretbox_NONCEBYTES,
                                       block.size() - 1 - crypto_secretbox_NONCEBYTES, nonce,
                                       key.data()) != 0)
            return std::nullopt;
        return bytes;
    }
    const std::vector<BYTE> ad = AssociatedData(kAeadVersion, name);
    const unsigned char* nonce = block.data() + 1;
    const unsigned char* sealed = nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const unsigned long long sealedLength =
        block.size() - 1 - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::vector<BYTE> bytes(sealedLength - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes.data(), &length, nullptr, sealed,
                                                   sealedLength, ad.data(), ad.size(), nonce,
                                                   key.data()) != 0)
        return std::nullopt;
    return bytes;
}

// Whether the block has a known version and room for its nonce and tag.
bool WellFormed(const std::vector<BYTE>& block) {
    if (block.empty())
        return false;
    switch (block[0]) {
    case kSecretboxVersion:
        return block.size() >= 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    case kAeadVersion:
        return block.size() >= 1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                   crypto_aead_xchacha20poly1305_ietf_ABYTES;
    default:
        return false;
    }
}

} // namespace

std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes, LPCTSTR lpszName) {
    if (!SodiumReady())
        return std::nullopt;
    Keys keys;
    switch (LookUpKeys(keys, true)) {
    case Lookup::Found:
        break;
    case Lookup::Absent:
        if (!CreateKey(keys.emplace_back().Get()))
            return std::nullopt;
        break;
    case Lookup::Locked: // the key may be there: never a second one beside it
    case Lookup::Failed:
        return std::nullopt;
    }
    const std::vector<BYTE> ad = AssociatedData(kAeadVersion, lpszName);
    std::vector<BYTE> block(1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                            crypto_aead_xchacha20poly1305_ietf_ABYTES + bytes.size());
    block[0] = kAeadVersion;
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(
            nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &length, bytes.data(),
            bytes.size(), ad.data(), ad.size(), nullptr, nonce, keys.front().Get().data()) != 0)
        return std::nullopt;
    return block;
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName) {
    return Unprotect(block, lpszName, TRUE, nullptr);
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName,
                                           BOOL bMayAsk, UnprotectFailure* pFailure) {
    const auto fail = [pFailure](UnprotectFailure why) -> std::optional<std::vector<BYTE>> {
        if (pFailure)
            *pFailure = why;
        return std::nullopt;
    };
    if (!WellFormed(block))
        return fail(UnprotectFailure::ForGood);
    if (!SodiumReady())
        return fail(UnprotectFailure::ForNow);
    Keys keys;
    bool locked = false;
    switch (LookUpKeys(keys, bMayAsk != FALSE, &locked)) {
    case Lookup::Found:
        break;
    case Lookup::Locked:
    case Lookup::Failed:
        return fail(UnprotectFailure::ForNow);
    case Lookup::Absent:
        return fail(UnprotectFailure::ForGood);
    }
    // The tag tells which key sealed it.
    for (KeyHolder& key : keys) {
        if (auto bytes = Open(block, lpszName, key.Get())) {
            if (pFailure)
                *pFailure = UnprotectFailure::None;
            return bytes;
        }
    }
    // Its key may be the one still locked away.
    return fail(locked ? UnprotectFailure::ForNow : UnprotectFailure::ForGood);
}

} // namespace afx
