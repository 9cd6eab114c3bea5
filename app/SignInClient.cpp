#include "app/SignInClient.h"

#include "mailcheck/Providers.h"
#include "mailcheck/ServerAddress.h"
#include "oauth/ClientIds.h"
#include "settings/SignInStore.h"

#include <string>

using namespace afx;

namespace app {

const mailcheck::MailProvider* ProviderOfServer(const CString& strServer, int nDefaultPort) {
    mailcheck::ServerAddress address;
    if (!mailcheck::ParseServerAddress(strServer, nDefaultPort, address))
        return nullptr;
    return mailcheck::FindMailProvider(address.strHost.View());
}

bool IsSignInFor(const settings::StoredSignIn& stored, const mailcheck::MailProvider& provider,
                 const CString& strUser) {
    return stored.strProvider.View() == provider.name &&
           SameLetters(stored.strAccount.View(), strUser.View());
}

oauth::Client SignInClientFor(const mailcheck::MailProvider& provider, CWinApp* app) {
    oauth::Client client;
    client.authorizeUrl = provider.authorizeUrl;
    client.tokenUrl = provider.tokenUrl;
    client.scope = provider.scope;
    client.authorizeExtra = provider.authorizeExtra;
    const std::string option(provider.clientIdOption);
    const CString own = settings::LoadClientIdOverride(app, option.c_str());
    if (!own.IsEmpty()) {
        // A user's own registration comes without the build's secret.
        client.clientId = own.View();
        return client;
    }
    const oauth::ClientIdentity builtIn = oauth::BuiltInClient(option);
    client.clientId = builtIn.id;
    client.clientSecret = CString(builtIn.secret);
    return client;
}

} // namespace app
