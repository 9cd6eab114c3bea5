// The OAuth client of a mail provider as this build and this user have it: the
// provider table's endpoints and scope, and the user's own client id where the store
// holds one, else the build's. The sign-in in the form and the checks use the same.
#pragma once

#include "framework/String.h"
#include "oauth/Client.h"

namespace mailcheck {
struct MailProvider;
}
namespace afx {
class CWinApp;
}
namespace settings {
struct StoredSignIn;
}

namespace app {

// The provider whose server the field names (its host, whatever the port); null
// for any other server, or a field that names none.
const mailcheck::MailProvider* ProviderOfServer(const afx::CString& strServer, int nDefaultPort);

// Whether a stored sign-in is the one for this provider and user name (its letters'
// case aside, as servers take it).
bool IsSignInFor(const settings::StoredSignIn& stored, const mailcheck::MailProvider& provider,
                 const afx::CString& strUser);

// The client; its clientId is empty where neither the user nor the build has one.
oauth::Client SignInClientFor(const mailcheck::MailProvider& provider, afx::CWinApp* app);

} // namespace app
