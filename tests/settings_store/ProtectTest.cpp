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

#include <algorithm>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sodium.h>
#endif

namespace {

using afx::BYTE;
using afx::Protect;
using afx::Unprotect;
using store_test::Bytes;

// The name of the value that holds the blocks.
constexpr const char* kName = "Password";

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
        const auto first = Protect(Bytes(input), kName);
        const auto second = Protect(Bytes(input), kName);
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second) << "each block is sealed afresh";
        if (input.size() >= 8) { // short ones may turn up in random bytes by chance
            EXPECT_FALSE(store_test::Contains(AsText(*first), input));
        }
        EXPECT_EQ(Unprotect(*first, kName), Bytes(input));
        EXPECT_EQ(Unprotect(*second, kName), Bytes(input));
    }
}

TEST(Protect, DamagedOrShortBlocksDoNotOpen) {
    const auto block = Protect(Bytes("s3cret password"), kName);
    ASSERT_TRUE(block);
    EXPECT_FALSE(Unprotect({}, kName));
    EXPECT_FALSE(Unprotect(std::vector<BYTE>(block->begin(), block->end() - 1), kName));
    EXPECT_FALSE(Unprotect(std::vector<BYTE>(block->begin(), block->begin() + 10), kName));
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
        EXPECT_FALSE(Unprotect(damaged, kName)) << "byte " << at;
        afx::UnprotectFailure failure = afx::UnprotectFailure::None;
        EXPECT_FALSE(Unprotect(damaged, kName, kWithoutAsking, &failure));
        EXPECT_EQ(failure, afx::UnprotectFailure::ForGood) << "byte " << at << " for good";
    }
}

TEST(Protect, ABlockOfAnotherUsersKeyDoesNotOpen) {
    ASSERT_TRUE(Protect(Bytes("x"), kName)) << "this user has a key";
    const auto block = store_test::BlockOfAnotherKey("s3cret");
    ASSERT_FALSE(block.empty());
    EXPECT_FALSE(Unprotect(block, kName));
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
    const auto block = Protect(Bytes("s3cret"), kName);
    ASSERT_TRUE(block);
    ASSERT_TRUE(store_test::LockKeyring());
    for (const afx::BOOL mayAsk : {kWithoutAsking, kMayAsk}) {
        SCOPED_TRACE(mayAsk);
        afx::UnprotectFailure failure = afx::UnprotectFailure::None;
        EXPECT_FALSE(Unprotect(*block, kName, mayAsk, &failure));
        EXPECT_EQ(failure, afx::UnprotectFailure::ForNow);
    }
    EXPECT_FALSE(Protect(Bytes("other"), kName)) << "no second key beside the locked one";

    ASSERT_TRUE(store_test::UnlockKeyring("mobrik-test-keyring"));
    EXPECT_EQ(StoredKeyLength(), 32) << "the one key";
    afx::UnprotectFailure failure = afx::UnprotectFailure::ForNow;
    EXPECT_EQ(Unprotect(*block, kName, kWithoutAsking, &failure), Bytes("s3cret"));
    EXPECT_EQ(failure, afx::UnprotectFailure::None);
}

TEST(Protect, TheKeyIsMadeByTheFirstProtectionAndOnlyLookedUpToOpen) {
    const auto earlier = Protect(Bytes("earlier"), kName);
    ASSERT_TRUE(earlier);
    RemoveKey();
    ASSERT_EQ(StoredKeyLength(), -1);

    EXPECT_FALSE(Unprotect(*earlier, kName)) << "no key, no password";
    EXPECT_EQ(StoredKeyLength(), -1) << "opening never makes a key";

    const auto block = Protect(Bytes("s3cret"), kName);
    ASSERT_TRUE(block);
    EXPECT_EQ(StoredKeyLength(), 32) << "a 256-bit key, kept in the keyring";
    EXPECT_EQ(Unprotect(*block, kName), Bytes("s3cret"));
    EXPECT_FALSE(Unprotect(*earlier, kName)) << "sealed by the key that is gone";
    EXPECT_EQ(block->size(), 1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                 crypto_aead_xchacha20poly1305_ietf_ABYTES + 6);
    EXPECT_EQ((*block)[0], 2) << "the version byte";
}

// The block is XChaCha20-Poly1305 under the user's key, its associated data the
// version byte and the value's name: it opens under its own name alone, and a
// version byte changed to the earlier form's does not open it either.
TEST(Protect, ABlockIsBoundToItsVersionAndToTheValuesName) {
    const auto block = Protect(Bytes("s3cret"), kName);
    ASSERT_TRUE(block);
    const auto key = store_test::UserKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(store_test::OpenVersion2(*block, std::string("\x02Password"), *key), "s3cret");
    EXPECT_FALSE(store_test::OpenVersion2(*block, std::string("\x02"), *key)) << "bound to a name";

    for (const char* other : {"Url", "Username", "", "password", "Password2"}) {
        SCOPED_TRACE(other);
        afx::UnprotectFailure failure = afx::UnprotectFailure::None;
        EXPECT_FALSE(Unprotect(*block, other, kWithoutAsking, &failure));
        EXPECT_EQ(failure, afx::UnprotectFailure::ForGood);
    }
    std::vector<BYTE> earlierForm = *block;
    earlierForm[0] = 1;
    EXPECT_FALSE(Unprotect(earlierForm, kName));
    EXPECT_EQ(Unprotect(*block, kName), Bytes("s3cret"));
}

TEST(Protect, ABlockOfTheEarlierFormStillOpens) {
    ASSERT_TRUE(Protect(Bytes("x"), kName)) << "this user has a key";
    const auto key = store_test::UserKey();
    ASSERT_TRUE(key);
    const std::vector<BYTE> earlier = store_test::SealedAsVersion1("old s3cret", *key);
    ASSERT_EQ(earlier.at(0), 1);
    afx::UnprotectFailure failure = afx::UnprotectFailure::ForGood;
    EXPECT_EQ(Unprotect(earlier, kName, kWithoutAsking, &failure), Bytes("old s3cret"));
    EXPECT_EQ(failure, afx::UnprotectFailure::None);
    std::vector<BYTE> damaged = earlier;
    damaged.back() ^= 0x01;
    EXPECT_FALSE(Unprotect(damaged, kName));
}

// Items that another program of the same user stored under the key's schema: found
// by the same search (they carry one attribute more), passed over unless they hold
// a key.
const SecretSchema* PlantedSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.halvenox.Mobrik.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"planted", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

bool Plant(const std::string& secret) {
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                          "application/octet-stream");
    const gboolean stored = secret_password_store_binary_sync(
        PlantedSchema(), SECRET_COLLECTION_DEFAULT, "planted", value, nullptr, nullptr,
        "application", "Mobrik", "planted", "yes", nullptr);
    secret_value_unref(value);
    return stored != FALSE;
}

void RemovePlanted() {
    secret_password_clear_sync(PlantedSchema(), nullptr, nullptr, "application", "Mobrik",
                               "planted", "yes", nullptr);
}

// The lengths of the secrets of every item under the key's schema.
std::vector<gsize> ItemLengths() {
    GHashTable* attributes = secret_attributes_build(KeySchema(), "application", "Mobrik", nullptr);
    GList* items = secret_service_search_sync(
        nullptr, KeySchema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        nullptr);
    g_hash_table_unref(attributes);
    std::vector<gsize> lengths;
    for (GList* entry = items; entry; entry = entry->next) {
        SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(entry->data));
        gsize length = 0;
        if (value) {
            secret_value_get(value, &length);
            secret_value_unref(value);
        }
        lengths.push_back(length);
    }
    g_list_free_full(items, g_object_unref);
    return lengths;
}

TEST(Protect, AnItemThatIsNoKeyWedgesNothing) {
    struct Case {
        const char* name;
        bool keyBefore;      // the user's key made before the item is planted
        std::string planted; // the item's secret
        long keys;           // the items that hold a key after protecting
    };
    const Case cases[] = {
        {"alone, of the wrong length: a key is made", false, "short", 1},
        {"empty, beside the key", true, "", 1},
        {"of the wrong length, beside the key", true, std::string(33, 'k'), 1},
        {"a key of its own, beside the key", true, std::string(32, 'k'), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveKey();
        std::optional<std::vector<BYTE>> earlier;
        if (c.keyBefore) {
            earlier = Protect(Bytes("earlier"), kName);
            ASSERT_TRUE(earlier);
        }
        ASSERT_TRUE(Plant(c.planted));
        if (earlier) {
            afx::UnprotectFailure failure = afx::UnprotectFailure::ForGood;
            EXPECT_EQ(Unprotect(*earlier, kName, kWithoutAsking, &failure), Bytes("earlier"));
            EXPECT_EQ(failure, afx::UnprotectFailure::None);
        }
        const auto block = Protect(Bytes("s3cret"), kName);
        ASSERT_TRUE(block) << "saving is not wedged";
        EXPECT_EQ(Unprotect(*block, kName), Bytes("s3cret"));
        if (earlier) {
            EXPECT_EQ(Unprotect(*earlier, kName), Bytes("earlier"));
        }
        const std::vector<gsize> lengths = ItemLengths();
        EXPECT_EQ(std::count(lengths.begin(), lengths.end(), gsize{32}), c.keys)
            << "a new key only where none was";
        RemovePlanted();
    }
    RemoveKey();
    ASSERT_TRUE(Protect(Bytes("x"), kName)) << "the one key again, for the tests after";
}

#endif

} // namespace
