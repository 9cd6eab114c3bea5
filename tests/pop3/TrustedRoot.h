// Windows: a certificate authority made one of the current user's trusted roots.
#pragma once

#include <filesystem>

namespace pop3test {

// The PEM certificate in `file` joins the current user's Root store; false when it
// cannot be read or added. Only for a Wine prefix made for one run
// (tests/fixtures/with-private-wineprefix.sh): on Windows itself the system asks
// the user first.
bool AddTrustedRoot(const std::filesystem::path& file);

} // namespace pop3test
