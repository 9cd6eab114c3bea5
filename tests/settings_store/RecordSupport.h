// What the store tests expect of a record, on the real store and on the fakes.
#pragma once

#include "settings/Defaults.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

namespace store_test {

// A record as a first start reads it: every value its default, no password.
inline void ExpectDefaults(const settings::Record& record) {
    EXPECT_EQ(record.strServer, settings::kDefaultServer);
    EXPECT_EQ(record.strUser, settings::kDefaultUser);
    EXPECT_EQ(record.strPassword, "");
    EXPECT_EQ(record.nCheckMinutes, settings::kDefaultCheckMinutes);
    EXPECT_EQ(record.bPlaySound, settings::kDefaultPlaySound);
    EXPECT_EQ(record.bShowSenders, settings::kDefaultShowSenders);
}

// A record as it was saved, value for value.
inline void ExpectSameRecord(const settings::Record& loaded, const settings::Record& saved) {
    EXPECT_EQ(loaded.strServer, saved.strServer);
    EXPECT_EQ(loaded.strUser, saved.strUser);
    EXPECT_EQ(loaded.strPassword, saved.strPassword);
    EXPECT_EQ(loaded.nCheckMinutes, saved.nCheckMinutes);
    EXPECT_EQ(loaded.bPlaySound, saved.bPlaySound);
    EXPECT_EQ(loaded.bShowSenders, saved.bShowSenders);
}

} // namespace store_test
