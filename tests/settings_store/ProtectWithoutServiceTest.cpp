// Without a Secret Service there is no protection: saving leaves "Password" as it
// was and writes the other four values; a stored block loads as the empty password.
#include "framework/App.h"
#include "framework/Protect.h"
#include "settings/SettingsStore.h"
#include "tests/settings_store/Support.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

using namespace afx;

namespace {

namespace fs = std::filesystem;
using afx::ProfileValue;
using store_test::Bytes;

// Expects protection to fail in both directions, then drives SaveRecord and LoadRecord over a
// store in a temporary folder. The second test plants a password in the legacy text form, which
// loads without any key, so a save that touched it would show; then it puts a block in its place.
TEST(ProtectWithoutSecretService, FailsBothWays) {
    EXPECT_FALSE(afx::Protect(Bytes("s3cret"), "Password"));
    for (const int version : {1, 2}) {
        // Version byte, 24-byte nonce, 16-byte tag and 6 bytes of text: the length of a genuine
        // block in either form.
        std::vector<afx::BYTE> block(1 + 24 + 16 + 6, 0);
        block[0] = static_cast<afx::BYTE>(version);
        EXPECT_FALSE(afx::Unprotect(block, "Password")) << version;
    }
}

TEST(ProtectWithoutSecretService, SavingLeavesThePasswordAndWritesTheRest) {
    const fs::path folder =
        fs::temp_directory_path() / ("mobrik-noservice-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    afx::CWinApp app;
    app.SetRegistryKey("Halvenox");
    const std::string legacy = store_test::LegacyForm("OLD PASS");
    ASSERT_TRUE(app.WriteProfileString("Account", "Password", legacy.c_str()));

    settings::SaveRecord(&app, {"mail.example.net", "jdoe", "new password", 12, 0});
    const ProfileValue password = app.GetProfileValue("Account", "Password");
    EXPECT_EQ(password.type, ProfileValue::Type::Text);
    EXPECT_EQ(password.data, Bytes(legacy)) << "left untouched, never readable";
    const settings::Record loaded = settings::LoadRecord(&app);
    EXPECT_EQ(loaded.strServer, "mail.example.net");
    EXPECT_EQ(loaded.strUser, "jdoe");
    // The old password, not the new one: the failed protection must not cost the user the stored
    // value.
    EXPECT_EQ(loaded.strPassword, "OLD PASS");
    EXPECT_EQ(loaded.nCheckMinutes, 12);
    EXPECT_EQ(loaded.bPlaySound, 0);

    std::vector<afx::BYTE> block(1 + 24 + 16 + 6, 7);
    block[0] = 1;
    ASSERT_TRUE(app.WriteProfileBinary("Account", "Password", block));
    EXPECT_EQ(settings::LoadRecord(&app).strPassword, "");
    fs::remove_all(folder);
}

} // namespace
