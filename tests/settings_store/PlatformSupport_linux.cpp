// GLib before everything else: Qt's `signals` macro clashes with it.
#include <gio/gio.h>
#include <libsecret/secret.h>

#include "tests/settings_store/PlatformSupport.h"

#include <sodium.h>

namespace store_test {

// Makes and opens sealed blocks directly with libsodium, reads the user's key with libsecret and
// drives the keyring's lock over D-Bus, without calling the backend under test. A key fetched by
// UserKey is what SealedAsVersion1 and OpenVersion2 expect; here the key is random and dropped on
// return, so nothing can open the block. Both block forms begin with a version byte and a 24-byte
// nonce. LockKeyring and UnlockKeyring go through CallSecrets, whose non-null reply the caller
// must release.
std::vector<unsigned char> BlockOfAnotherKey(std::string_view password) {
    if (sodium_init() < 0)
        return {};
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    randombytes_buf(key, sizeof key);
    // As the backend writes them: version 2, bound to the value Password.
    const unsigned char ad[] = {2, 'P', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    std::vector<unsigned char> block(1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                     crypto_aead_xchacha20poly1305_ietf_ABYTES + password.size());
    block[0] = 2;
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, nullptr,
        reinterpret_cast<const unsigned char*>(password.data()), password.size(), ad, sizeof ad,
        nullptr, nonce, key);
    return block;
}

std::optional<std::vector<unsigned char>> UserKey() {
    // The zeroed struct leaves the name after the last attribute null, which ends the list for
    // libsecret.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.halvenox.Mobrik.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    // Errors are not collected, so a failed lookup and a missing item both come back as nothing.
    SecretValue* value = secret_password_lookup_binary_sync(&schema, nullptr, nullptr,
                                                            "application", "Mobrik", nullptr);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* secret = secret_value_get(value, &length);
    // Copied before the unref, since the secret's bytes belong to the value.
    std::vector<unsigned char> key(secret, secret + length);
    secret_value_unref(value);
    return key;
}

std::vector<unsigned char> SealedAsVersion1(std::string_view bytes,
                                            const std::vector<unsigned char>& key) {
    // secretbox reads its full key length from the bare pointer, so a key of another size must be
    // turned away first.
    if (sodium_init() < 0 || key.size() != crypto_secretbox_KEYBYTES)
        return {};
    std::vector<unsigned char> block(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                     bytes.size());
    block[0] = 1;
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // The easy form writes the 16-byte tag before the ciphertext, whereas the version 2 cipher
    // appends it.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nonce,
                          key.data());
    return block;
}

std::optional<std::string> OpenVersion2(const std::vector<unsigned char>& block,
                                        std::string_view associatedData,
                                        const std::vector<unsigned char>& key) {
    constexpr std::size_t kOverhead = 1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                      crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // The length check must precede the subtraction below, which would wrap for a block shorter
    // than the 41 bytes of overhead.
    if (sodium_init() < 0 || block.size() < kOverhead ||
        key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES)
        return std::nullopt;
    std::string bytes(block.size() - kOverhead, '\0');
    const unsigned char* nonce = block.data() + 1;
    // The length passed covers ciphertext and tag: a 47-byte block leaves 47 - 1 - 24 = 22, that
    // is 6 bytes of text and 16 of tag.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(bytes.data()), nullptr, nullptr,
            nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            block.size() - 1 - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            reinterpret_cast<const unsigned char*>(associatedData.data()), associatedData.size(),
            nonce, key.data()) != 0)
        return std::nullopt;
    return bytes;
}

namespace {

constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kLogin = "/org/freedesktop/secrets/collection/login";

// One call to the Secret Service; its reply, or null.
GVariant* CallSecrets(const char* path, const char* interface, const char* method,
                      GVariant* parameters) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return nullptr;
    // The call takes over the floating parameters and waits at most 10 seconds; a D-Bus error
    // gives null.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kSecrets, path, interface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

} // namespace

bool LockKeyring() {
    const char* collections[] = {kLogin, nullptr}; // as "^ao" takes it
    GVariant* reply = CallSecrets("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                  "Lock", g_variant_new("(^ao)", collections));
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

bool UnlockKeyring(std::string_view password) {
    // gnome-keyring's own call for unlocking with the password, without a prompt;
    // the password travels in a plain session, as nothing but loopback sees it.
    GVariant* session =
        CallSecrets("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                    g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!session)
        return false;
    const gchar* sessionPath = nullptr;
    GVariant* output = nullptr;
    // The v yields a reference to release, while &o only borrows the path from the session reply,
    // which must therefore outlive its use below.
    g_variant_get(session, "(v&o)", &output, &sessionPath);
    // The service's secret struct: session, cipher parameters (empty in a plain session), the
    // password's bytes and their content type.
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", sessionPath, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1),
        "text/plain");
    GVariant* reply = CallSecrets(
        "/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
        "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret));
    g_variant_unref(output);
    g_variant_unref(session);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

} // namespace store_test
