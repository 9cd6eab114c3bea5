/*
 * Fills buffers with random bytes and computes SHA-256 through the system's CNG functions, turning
 * each NTSTATUS into TRUE or FALSE.
 */
#include "framework/Digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>

namespace afx {

BOOL RandomBytes(void* bytes, std::size_t count) {
    // ULONG has 32 bits on 64-bit Windows too: without this check the cast would cut a count of
    // 2^32 + 16 to 16 and leave the rest unfilled.
    if (count > ULONG_MAX)
        return FALSE;
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes),
                                          static_cast<ULONG>(count),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))
               ? TRUE
               : FALSE;
}

BOOL Sha256(std::string_view bytes, Sha256Digest& digest) {
    if (bytes.size() > ULONG_MAX)
        return FALSE;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return FALSE;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    if (done) {
        // BCrypt takes the input as non-const; it only reads it.
        done = BCRYPT_SUCCESS(
                   BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                  static_cast<ULONG>(bytes.size()), 0)) &&
               BCRYPT_SUCCESS(
                   BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
        // The hash goes before the provider it was created from, and both go on a failed step too.
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done ? TRUE : FALSE;
}

} // namespace afx
