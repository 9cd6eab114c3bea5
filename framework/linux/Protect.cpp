// Protection for the current user: a random 256-bit key of the user's own, kept in
// the Secret Service (libsecret), seals the bytes with libsodium's secretbox. The
// stored block is a version byte, the nonce and the ciphertext with its tag.
// Without the Secret Service or the key, or for a block that does not open, there
// is no result: never a readable fallback. A key in a locked keyring is unlocked
// only where the caller lets the desktop ask the user.
// libsecret (GLib) comes before any other header: Qt's `signals` macro clashes with GLib.
#include <libsecret/secret.h>

#include "framework/Protect.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace afx {

namespace {

constexpr BYTE kBlockVersion = 1;
constexpr const char* kSchemaName = "org.halvenox.Mobrik.PasswordKey";
constexpr const char* kApplicationAttribute = "application";
constexpr const char* kApplication = "Mobrik";
constexpr const char* kKeyLabel = "Mobrik password key";
constexpr const char* kKeyContentType = "application/octet-stream";

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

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

// Found; Absent: no key anywhere, locked keyrings included; Locked: the key is in
// a keyring that is locked (and stayed so, when its unlock was asked for);
// Failed: no Secret Service, or it failed; Damaged: a key that is no key.
enum class Lookup { Found, Absent, Locked, Failed, Damaged };

// The user's key. Only with mayAsk does the keyring unlock itself for it, which
// may show the desktop's prompt and wait for the user.
Lookup LookUpKey(Key& key, bool mayAsk) {
    GHashTable* attributes =
        secret_attributes_build(Schema(), kApplicationAttribute, kApplication, nullptr);
    const int flags = SECRET_SEARCH_LOAD_SECRETS | (mayAsk ? SECRET_SEARCH_UNLOCK : 0);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        nullptr, Schema(), attributes, static_cast<SecretSearchFlags>(flags), nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        return Lookup::Failed;
    }
    Lookup result = Lookup::Absent;
    if (items) {
        auto* item = static_cast<SecretItem*>(items->data);
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        if (!value) {
            result = Lookup::Locked;
        } else {
            gsize length = 0;
            const gchar* secret = secret_value_get(value, &length);
            const bool fits = secret && length == key.size();
            if (fits)
                std::memcpy(key.data(), secret, key.size());
            secret_value_unref(value);
            result = fits ? Lookup::Found : Lookup::Damaged; // a damaged key is never replaced
        }
    }
    g_list_free_full(items, g_object_unref);
    return result;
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

} // namespace

std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes) {
    if (!SodiumReady())
        return std::nullopt;
    KeyHolder key;
    switch (LookUpKey(key.Get(), true)) {
    case Lookup::Found:
        break;
    case Lookup::Absent:
        if (!CreateKey(key.Get()))
            return std::nullopt;
        break;
    case Lookup::Locked:
    case Lookup::Failed:
    case Lookup::Damaged:
        return std::nullopt;
    }
    std::vector<BYTE> block(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                            bytes.size());
    block[0] = kBlockVersion;
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes.data(), bytes.size(),
                              nonce, key.Get().data()) != 0)
        return std::nullopt;
    return block;
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block) {
    return Unprotect(block, TRUE, nullptr);
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, BOOL bMayAsk,
                                           UnprotectFailure* pFailure) {
    const auto fail = [pFailure](UnprotectFailure why) -> std::optional<std::vector<BYTE>> {
        if (pFailure)
            *pFailure = why;
        return std::nullopt;
    };
    constexpr std::size_t kOverhead = 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (block.size() < kOverhead || block[0] != kBlockVersion)
        return fail(UnprotectFailure::ForGood);
    if (!SodiumReady())
        return fail(UnprotectFailure::ForNow);
    KeyHolder key;
    switch (LookUpKey(key.Get(), bMayAsk != FALSE)) {
    case Lookup::Found:
        break;
    case Lookup::Locked:
    case Lookup::Failed:
        return fail(UnprotectFailure::ForNow);
    case Lookup::Absent:
    case Lookup::Damaged:
        return fail(UnprotectFailure::ForGood);
    }
    const unsigned char* nonce = block.data() + 1;
    const unsigned char* sealed = nonce + crypto_secretbox_NONCEBYTES;
    std::vector<BYTE> bytes(block.size() - kOverhead);
    if (crypto_secretbox_open_easy(bytes.data(), sealed,
                                   block.size() - 1 - crypto_secretbox_NONCEBYTES, nonce,
                                   key.Get().data()) != 0)
        return fail(UnprotectFailure::ForGood);
    if (pFailure)
        *pFailure = UnprotectFailure::None;
    return bytes;
}

} // namespace afx
