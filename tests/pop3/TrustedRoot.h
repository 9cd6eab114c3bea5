// Windows: certificate authorities made the current user's trusted roots.
#pragma once

#include <filesystem>

namespace pop3test {

// The PEM certificate in `file` joins the current user's Root store; false when it
// cannot be read or added. Only for a Wine prefix made for one run
// (tests/fixtures/with-private-wineprefix.sh): on Windows itself the system asks
// the user first.
bool AddTrustedRoot(const std::filesystem::path& file);

// Linked into a test program, this adds, before its first test, every authority that
// the fixtures exported (MOBRIK_DOVECOT_CA_FILE, MOBRIK_PEER_CA_FILE), and fails
// the run outside a private prefix. All at once: Wine's chain engine reads the Root
// store at the first chain it builds and never again.

} // namespace pop3test
