/*
 * Keeps a constant table of two OAuth mail providers and finds the one a host belongs to. The rows
 * hold views of string literals and of static host arrays, so the pointers and spans handed out
 * stay valid for the program's whole run.
 */
#include "mailcheck/Providers.h"

#include "framework/String.h"

namespace mailcheck {

namespace {

constexpr std::string_view kMicrosoftHosts[] = {"outlook.office365.com", "pop-mail.outlook.com"};
constexpr std::string_view kGoogleHosts[] = {"pop.gmail.com"};

constexpr MailProvider kProviders[] = {
    {"Microsoft", kMicrosoftHosts, 995, true,
     "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
     "https://login.microsoftonline.com/common/oauth2/v2.0/token",
     "https://outlook.office.com/POP.AccessAsUser.All offline_access", "",
     "MOBRIK_MICROSOFT_CLIENT_ID"},
    {"Google", kGoogleHosts, 995, true, "https://accounts.google.com/o/oauth2/v2/auth",
     "https://oauth2.googleapis.com/token", "https://mail.google.com/",
     // Google gives a refresh token only for offline access, and again only with consent.
     "access_type=offline&prompt=consent", "MOBRIK_GOOGLE_CLIENT_ID"},
};

} // namespace

const MailProvider* FindMailProvider(std::string_view host) {
    // A host must match a listed name in full: "pop.gmail.com" finds the second row, while
    // "gmail.com" runs through both and gives null.
    for (const MailProvider& provider : kProviders)
        for (const std::string_view known : provider.hosts)
            if (afx::SameLetters(host, known))
                return &provider;
    return nullptr;
}

std::span<const MailProvider> MailProviders() {
    return kProviders;
}

} // namespace mailcheck
