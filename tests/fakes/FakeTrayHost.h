// Fake of the tray host's presence: a desktop with a tray unless a test says not.
#pragma once

#include "framework/TrayHost.h"

namespace fake {

struct TrayHostState {
    bool present = true;
};

TrayHostState& TrayHost();

} // namespace fake
