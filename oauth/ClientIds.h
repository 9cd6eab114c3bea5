// The client ids this build was registered with at each provider (CMake options
// MOBRIK_MICROSOFT_CLIENT_ID, MOBRIK_GOOGLE_CLIENT_ID and MOBRIK_GOOGLE_CLIENT_SECRET;
// empty unless the builder gave them).
#pragma once

#include <string_view>

namespace oauth {

struct ClientIdentity {
    std::string_view id;     // empty: this build has none for the provider
    std::string_view secret; // an installed app's secret; empty where none is needed
};

// The identity for a provider by the name of its CMake option
// ("MOBRIK_MICROSOFT_CLIENT_ID", "MOBRIK_GOOGLE_CLIENT_ID"); empty for any other.
ClientIdentity BuiltInClient(std::string_view clientIdOption);

} // namespace oauth
