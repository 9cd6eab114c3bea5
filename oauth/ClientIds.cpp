/*
 * Picks the generated client identity by an exact, case-sensitive match of the option name; the
 * Microsoft one never carries a secret.
 */
#include "oauth/ClientIds.h"

#include "oauth/ClientIds.generated.h"

namespace oauth {

ClientIdentity BuiltInClient(std::string_view clientIdOption) {
    if (clientIdOption == "MOBRIK_MICROSOFT_CLIENT_ID")
        return {generated::kMicrosoftClientId, {}};
    if (clientIdOption == "MOBRIK_GOOGLE_CLIENT_ID")
        return {generated::kGoogleClientId, generated::kGoogleClientSecret};
    return {};
}

} // namespace oauth
