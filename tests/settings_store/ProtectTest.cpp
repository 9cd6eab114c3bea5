// Data protection for the current user, for real: DPAPI under Wine, or the
// user's key in a private gnome-keyring with libsodium on Linux.
#ifndef _WIN32
// libsecret (GLib) before everything else, as in the backend.
#include <libsecret/secret.h>
#endif

#include "framework/Protect.h"
#include "tests/settings_store/PlatformSupport.h"
#include "tests/settings_store/Support.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sodium.h>
#endif

namespace {

using afx::BYTE;
using afx::Protect;
using afx::Unprotect;
using store_test::Bytes;

// Leave for Unprotect to ask the user (to unlock a keyring), or none.
constexpr afx::BOOL kMayAsk = 1;
constexpr afx::BOOL kWithoutAsking = 0;

std::string AsText(const std::vector<BYTE>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(Protect, BlocksOpenToTheSameBytesAndShowNoneOfThem) {
    std::string withZeros("a\0b\xFF\x80z", 6);
    const std::string inputs[] = {"x", "Tr0ub4dor&3 correct horse", withZeros,
                                  std::string(1000, 'p')};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        const auto first = Protect(Bytes(input));
        const auto second = Protect(Bytes(input));
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second) << "each block is sealed afresh";
        if (input.size() >= 8) { // short ones may turn up in random bytes by chance
            EXPECT_FALSE(store_test::Contains(AsText(*first), input));
        }
        EXPECT_EQ(Unprotect(*first), Bytes(input));
        EXPECT_EQ(Unprotect(*second), Bytes(input));
    }
}

TEST(Protect, DamagedOrShortBlocksDoNotOpen) {
    const auto block = Protect(Bytes("s3cret password"));
    ASSERT_TRUE(block);
    EXPECT_FALSE(Unprotect({}));
    EXPECT_FALSE(Unprotect(std::vector<BYTE>(block->begin(), block->end() - 1)));
    EXPECT_FALSE(Unprotect(std::vector<BYTE>(block->begin(), block->begin() + 10)));
#ifdef _WIN32
    // Wine's DPAPI leaves fields of the block's header unchecked; the ciphertext and
    // the signature at the end are checked.
    const std::size_t positions[] = {block->size() - 30, block->size() - 1};
#else
    std::vector<std::size_t> positions; // every byte: version, nonce, ciphertext, tag
    for (std::size_t i = 0; i < block->size(); ++i)
        positions.push_back(i);
#endif
    for (const std::size_t at : positions) {
        std::vector<BYTE> damaged = *block;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(Unprotect(damaged)) << "byte " << at;
        afx::UnprotectFailure failure = afx::UnprotectFailure::None;
        EXPECT_FALSE(Unprotect(damaged, kWithoutAsking, &failure));
        EXPECT_EQ(failure, afx::UnprotectFailure::ForGood) << "byte " << at << " for good";
    }
}

TEST(Protect, ABlockOfAnotherUsersKeyDoesNotOpen) {
    ASSERT_TRUE(Protect(Bytes("x"))) << "this user has a key";
    const auto block = store_test::BlockOfAnotherKey("s3cret");
    ASSERT_FALSE(block.empty());
    EXPECT_FALSE(Unprotect(block));
}

#ifndef _WIN32

const SecretSchema* KeySchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.halvenox.Mobrik.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The user's key as the keyring holds it: its length, or -1 when there is none.
long StoredKeyLength() {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(KeySchema(), nullptr, &error,
                                                            "application", "Mobrik", nullptr);
    EXPECT_EQ(error, nullptr);
    if (!value)
        return -1;
    gsize length = 0;
    secret_value_get(value, &length);
    secret_value_unref(value);
    return static_cast<long>(length);
}

void RemoveKey() {
    secret_password_clear_sync(KeySchema(), nullptr, nullptr, "application", "Mobrik", nullptr);
}

// A locked keyring keeps the block from opening for now only: without leave to ask,
// nothing waits on a prompt; with it, a prompt that cannot be answered (no
// prompter here) fails for now too; and once the user unlocks, the block opens.
// Protection meanwhile fails rather than making a second key.
TEST(Protect, AKeyInALockedKeyringFailsForNowAndOpensOnceUnlocked) {
    const auto block = Protect(Bytes("s3cret"));
    ASSERT_TRUE(block);
    ASSERT_TRUE(store_test::LockKeyring());
    for (const afx::BOOL mayAsk : {kWithoutAsking, kMayAsk}) {
        SCOPED_TRACE(mayAsk);
        afx::UnprotectFailure failure = afx::UnprotectFailure::None;
        EXPECT_FALSE(Unprotect(*block, mayAsk, &failure));
        EXPECT_EQ(failure, afx::UnprotectFailure::ForNow);
    }
    EXPECT_FALSE(Protect(Bytes("other"))) << "no second key beside the locked one";

    ASSERT_TRUE(store_test::UnlockKeyring("mobrik-test-keyring"));
    EXPECT_EQ(StoredKeyLength(), 32) << "the one key";
    afx::UnprotectFailure failure = afx::UnprotectFailure::ForNow;
    EXPECT_EQ(Unprotect(*block, kWithoutAsking, &failure), Bytes("s3cret"));
    EXPECT_EQ(failure, afx::UnprotectFailure::None);
}

TEST(Protect, TheKeyIsMadeByTheFirstProtectionAndOnlyLookedUpToOpen) {
    const auto earlier = Protect(Bytes("earlier"));
    ASSERT_TRUE(earlier);
    RemoveKey();
    ASSERT_EQ(StoredKeyLength(), -1);

    EXPECT_FALSE(Unprotect(*earlier)) << "no key, no password";
    EXPECT_EQ(StoredKeyLength(), -1) << "opening never makes a key";

    const auto block = Protect(Bytes("s3cret"));
    ASSERT_TRUE(block);
    EXPECT_EQ(StoredKeyLength(), 32) << "a 256-bit key, kept in the keyring";
    EXPECT_EQ(Unprotect(*block), Bytes("s3cret"));
    EXPECT_FALSE(Unprotect(*earlier)) << "sealed by the key that is gone";
    EXPECT_EQ(block->size(), 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + 6);
    EXPECT_EQ((*block)[0], 1) << "the version byte";
}

#endif

} // namespace
