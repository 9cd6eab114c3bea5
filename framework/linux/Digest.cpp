/*
 * Fills buffers with random bytes and computes SHA-256 digests through OpenSSL, returning FALSE on
 * failure.
 */
#include "framework/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace afx {

BOOL RandomBytes(void* bytes, std::size_t count) {
    // RAND_bytes takes an int count, so a larger one would not survive the cast below.
    if (count > INT_MAX)
        return FALSE;
    // RAND_bytes may return -1 as well as 0, so only 1 counts as success.
    return RAND_bytes(static_cast<unsigned char*>(bytes), static_cast<int>(count)) == 1 ? TRUE
                                                                                        : FALSE;
}

BOOL Sha256(std::string_view bytes, Sha256Digest& digest) {
    unsigned int length = 0;
    const int done =
        EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return done == 1 && length == digest.size() ? TRUE : FALSE;
}

} // namespace afx
