/*
 * Makes the random values of a sign-in. System random bytes become base64url text, used as the
 * state or as the verifier, and the verifier's SHA-256 digest is encoded the same way for the
 * challenge. A failure of the random source or the digest travels up to the caller as empty text.
 */
#include "oauth/Pkce.h"

#include "framework/Digest.h"

#include <array>

namespace oauth {
namespace {

// Into any text with += of a char: the verifier's goes straight into a wiped one.
template <class Text> void AppendBase64Url(std::string_view bytes, Text& text) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::size_t i = 0;
    // Three bytes give four characters of six bits each. 32 bytes make ten such groups and a rest
    // of two: 40 + 3 = 43 characters.
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[b0 >> 2];
        text += kAlphabet[((b0 & 0x3) << 4) | (b1 >> 4)];
        text += kAlphabet[((b1 & 0xF) << 2) | (b2 >> 6)];
        text += kAlphabet[b2 & 0x3F];
    }
    // The rest's last character is filled up with zero bits: a single byte 0xFF gives "_w".
    if (bytes.size() - i == 1) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        text += kAlphabet[b0 >> 2];
        text += kAlphabet[(b0 & 0x3) << 4];
    } else if (bytes.size() - i == 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        text += kAlphabet[b0 >> 2];
        text += kAlphabet[((b0 & 0x3) << 4) | (b1 >> 4)];
        text += kAlphabet[(b1 & 0xF) << 2];
    }
}

afx::CString RandomBase64Url() {
    std::array<afx::BYTE, kVerifierBytes> bytes{};
    if (!afx::RandomBytes(bytes.data(), bytes.size()))
        return {};
    afx::CString value;
    AppendBase64Url({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, value);
    // These bytes encode to the very same secret, so they must not stay behind on the stack.
    afx::SecureWipe(bytes.data(), bytes.size());
    return value;
}

} // namespace

std::string Base64Url(std::string_view bytes) {
    std::string text;
    AppendBase64Url(bytes, text);
    return text;
}

std::string S256Challenge(std::string_view verifier) {
    afx::Sha256Digest digest{};
    if (!afx::Sha256(verifier, digest))
        return {};
    return Base64Url({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

Pkce MakePkce() {
    Pkce pkce;
    pkce.verifier = RandomBase64Url();
    if (!pkce.verifier.IsEmpty())
        pkce.challenge = S256Challenge(pkce.verifier.View());
    // A verifier without a challenge cannot be used; emptying both lets the caller test the
    // verifier alone.
    if (pkce.challenge.empty())
        pkce.verifier.Empty();
    return pkce;
}

std::string RandomToken() {
    return std::string(RandomBase64Url().View());
}

} // namespace oauth
