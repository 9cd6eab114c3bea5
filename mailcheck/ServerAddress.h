// The server field names the host, and with it the port and whether the connection
// is POP3 over TLS from its first byte (RFC 8314).
#pragma once

#include "framework/String.h"

#include <string_view>

namespace mailcheck {

struct ServerAddress {
    afx::CString
        strHost; // a host name or a dotted address, also the name the certificate must bear
    afx::UINT nPort = 0;
    afx::BOOL bTls = 0;
};

// The forms of the field:
//   host, or a dotted address     plain POP3 on nDefaultPort, the text used as it is;
//                                 a known provider's host (Providers.h) on its port
//                                 and with TLS as it serves POP3
//   host:PORT                     PORT; TLS when PORT is 995, plain POP3 otherwise
//   pop3s://host, pop3s://host:PORT   TLS; PORT, or 995 when none is given
// False for anything else: an empty host, a host holding a space or a control
// character, a port that is empty, not all digits, 0 or above 65535, a scheme other
// than pop3s.
afx::BOOL ParseServerAddress(const afx::CString& strServer, int nDefaultPort,
                             ServerAddress& address);

// A host that names this machine: localhost, a name under .localhost (RFC 6761), or an
// address of 127.0.0.0/8; the letters' case aside. Reached over no network.
bool IsOnThisMachine(std::string_view host);

} // namespace mailcheck
