// GLib before everything else: Qt's `signals` macro clashes with it.
#include <gio/gio.h>

#include "tests/settings_store/PlatformSupport.h"

#include <sodium.h>

namespace store_test {

std::vector<unsigned char> BlockOfAnotherKey(std::string_view password) {
    if (sodium_init() < 0)
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    randombytes_buf(key, sizeof key);
    std::vector<unsigned char> block(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                     password.size());
    block[0] = 1; // the version of the blocks that the backend writes
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                          nonce, key);
    return block;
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
    g_variant_get(session, "(v&o)", &output, &sessionPath);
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
