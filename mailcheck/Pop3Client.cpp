#include "mailcheck/Pop3Client.h"

#include "mailcheck/ServerAddress.h"

#include <climits>
#include <string_view>
#include <utility>

using namespace afx;

namespace {

// A failure's text, and on a second line why.
CString WithReason(const char* failure, const char* reason) {
    CString text = failure;
    if (*reason)
        (text += "\n") += reason;
    return text;
}

CString TlsFailureText(TlsFailure failure) {
    return WithReason(CPop3Client::kTlsFailed,
                      CPop3Client::kTlsFailureReasons[static_cast<std::size_t>(failure)]);
}

CString ConnectFailureText(ConnectFailure failure) {
    return WithReason(CPop3Client::kConnectFailed,
                      CPop3Client::kConnectFailureReasons[static_cast<std::size_t>(failure)]);
}

} // namespace

CPop3Client::CPop3Client() {
    // A failed start shows up as "Unable to create the socket." at the first Connect.
    AfxSocketInit();
}

CPop3Client::~CPop3Client() {
    if (m_bLoggedIn)
        Quit();
}

void CPop3Client::SetServer(LPCTSTR lpszHost, int nPort) {
    if (!lpszHost)
        return;
    m_strServer = lpszHost;
    m_nPort = nPort;
}

void CPop3Client::SetCredentials(LPCTSTR lpszUser, LPCTSTR lpszPassword) {
    if (!lpszUser || !lpszPassword)
        return;
    m_strUser = lpszUser;
    m_strPassword = lpszPassword;
}

void CPop3Client::Abort() {
    // The flag before the socket: a Connect whose Create ends the socket's abort
    // finds the flag set when it looks after Create.
    m_bAborted = true;
    m_socket.Abort();
}

BOOL CPop3Client::Connect() {
    if (m_bAborted) {
        m_strError = ConnectFailureText(ConnectFailure::Aborted);
        return FALSE;
    }
    if (m_bLoggedIn)
        return TRUE;
    if (!m_socket.Create()) {
        m_strError = kCreateFailed;
        return FALSE;
    }
    m_reader.Clear();
    // Create started the deadline of the connection attempt; it also ended an
    // earlier abort of the socket, so the client's own is carried over.
    if (m_bAborted)
        m_socket.Abort();
    CServerAddress address;
    if (!ParseServerAddress(GetServer(), GetPort(), address)) {
        m_strError = WithReason(kConnectFailed, kNoServerReason);
        CloseSocket();
        return FALSE;
    }
    if (!m_socket.Connect(address.strHost, address.nPort)) {
        m_strError = ConnectFailureText(m_socket.GetConnectFailure());
        CloseSocket();
        return FALSE;
    }
    // TLS from the first byte; a failed handshake or certificate check ends the
    // attempt before the account is sent.
    if (address.bTls) {
        m_socket.StartDeadline();
        if (!m_socket.StartTls(address.strHost)) {
            m_strError = TlsFailureText(m_socket.GetTlsFailure());
            CloseSocket();
            return FALSE;
        }
    }
    m_socket.StartDeadline();
    if (!ReadResponse(STEP_GREETING) || !SendAccountCommand("USER ", GetUser(), STEP_USER) ||
        !SendAccountCommand("PASS ", GetPassword(), STEP_PASS)) {
        CloseSocket();
        return FALSE;
    }
    m_bLoggedIn = TRUE;
    return TRUE;
}

int CPop3Client::Stat() {
    if (!SendCommand("STAT\r\n", STEP_STAT))
        return -1;
    const std::string_view text = m_strResponse.View();
    const auto first = text.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return -1;
    // A run of digits beyond the signed 32-bit range saturates at 2147483647: the
    // mailbox holds at least that many, which is all the comparison with the
    // previous count needs, and a count never turns negative (-1 means failure).
    int count = 0;
    for (auto at = first; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (count > (INT_MAX - digit) / 10)
            return INT_MAX;
        count = count * 10 + digit;
    }
    return count;
}

BOOL CPop3Client::Quit() {
    if (!m_bLoggedIn)
        return TRUE;
    const BOOL bReplied = SendCommand("QUIT\r\n", STEP_QUIT);
    CloseSocket();
    m_bLoggedIn = FALSE;
    return bReplied;
}

BOOL CPop3Client::ReadResponse(PopStep step) {
    CString line;
    if (!m_reader.ReadLine(m_socket, line)) {
        m_strError = kSocketError;
        return FALSE;
    }
    m_strResponse = std::move(line);
    // Only a leading "-ERR", byte for byte, fails a step.
    if (m_strResponse.View().substr(0, 4) == "-ERR") {
        m_strError = kStepFailures[step];
        return FALSE;
    }
    return TRUE;
}

// One command and its reply: a step, within one deadline.
BOOL CPop3Client::SendCommand(const CString& line, PopStep step) {
    m_socket.StartDeadline();
    // The result is not examined: a failed send shows as the failure of the reply.
    m_socket.Send(line.GetString(), line.GetLength());
    return ReadResponse(step);
}

// A CR or LF inside the user name or password would end the command early and
// send the rest as commands of their own (DELE among them): such a value is
// refused at its step, as the server would refuse it, and none of it is sent.
BOOL CPop3Client::SendAccountCommand(const char* command, const CString& value, PopStep step) {
    if (value.View().find_first_of("\r\n") != std::string_view::npos) {
        m_strError = kStepFailures[step];
        return FALSE;
    }
    // The PASS line and the texts it is built of are CStrings: wiped as they go.
    return SendCommand(CString(command) + value + "\r\n", step);
}

void CPop3Client::CloseSocket() {
    m_socket.Close();
    m_reader.Clear();
}
