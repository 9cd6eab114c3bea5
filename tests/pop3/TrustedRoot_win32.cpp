/*
 * Puts certificate authorities into the current user's Root store before any test of the program
 * runs. A global GoogleTest environment registers itself during static initialisation, and its
 * set-up first checks that the run is marked as private. It then passes each fixture file that is
 * configured to the function that decodes the PEM text to DER and stores it.
 */
#include "tests/pop3/TrustedRoot.h"

#include "tests/pop3/DovecotMailbox.h"

#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pop3test {

bool AddTrustedRoot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first call has no buffer and only reports the decoded size; the second fills a buffer of
    // that size. An unreadable file gives empty text and fails here as well.
    DWORD size = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr,
                                             &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                              nullptr))
        return false;
    HCERTSTORE roots =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
    if (!roots)
        return false;
    // Replacing an existing entry lets a repeated run in the same prefix succeed instead of
    // failing on the duplicate.
    const BOOL added = CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(roots, 0);
    return added != FALSE;
}

namespace {

class TrustedRoots : public ::testing::Environment {
public:
    void SetUp() override {
        // A fatal failure leaves SetUp before the store is touched, and GoogleTest then runs none
        // of the tests.
        ASSERT_EQ(Env("MOBRIK_WINEPREFIX_PRIVATE"), "1")
            << "run under tests/fixtures/with-private-wineprefix.sh: the test trusts its "
               "authorities there";
        for (const char* name : {"MOBRIK_DOVECOT_CA_FILE", "MOBRIK_PEER_CA_FILE"}) {
            // An unset variable is skipped, so a run may use just one of the fixtures.
            if (!Env(name).empty()) {
                ASSERT_TRUE(AddTrustedRoot(FixturePath(name))) << name;
            }
        }
    }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new TrustedRoots);

} // namespace

} // namespace pop3test
