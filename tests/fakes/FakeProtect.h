// Fake of data protection: reversible, bound to a chosen user, with switches
// that make either direction fail. Calls are logged to the shared event log.
#pragma once

#include "framework/Protect.h"

#include <string>

namespace fake {

struct ProtectState {
    std::string user = "alice"; // the current user: only their blocks open
    bool protectFails = false;
    bool unprotectFails = false;
    bool unprotectFailsForNow = false; // as a locked keyring: only while this holds
};

ProtectState& Protection();
void ResetProtect();

} // namespace fake
