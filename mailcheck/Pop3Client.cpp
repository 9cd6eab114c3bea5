#include "mailcheck/Pop3Client.h"

#include "mailcheck/ServerAddress.h"

#include <climits>
#include <string>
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

// The next run of digits of text from at on, at left after it; -1 when there is
// none. A run beyond limit saturates there: a mailbox holds at least that much,
// which is all a comparison with the previous check needs, and a number never turns
// negative (-1 means none).
long long ReadNumber(std::string_view text, std::size_t& at, long long limit) {
    const auto first = text.find_first_of("0123456789", at);
    if (first == std::string_view::npos) {
        at = text.size();
        return -1;
    }
    long long number = 0;
    bool saturated = false;
    for (at = first; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (saturated || number > (limit - digit) / 10)
            saturated = true;
        else
            number = number * 10 + digit;
    }
    return saturated ? limit : number;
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
    long long size = 0;
    return Stat(size);
}

int CPop3Client::Stat(long long& nSize) {
    nSize = -1;
    if (!SendCommand("STAT\r\n", STEP_STAT))
        return -1;
    const std::string_view text = m_strResponse.View();
    std::size_t at = 0;
    const long long count = ReadNumber(text, at, INT_MAX);
    if (count < 0)
        return -1;
    nSize = ReadNumber(text, at, LLONG_MAX);
    return static_cast<int>(count);
}

CPop3Client::UidlResult CPop3Client::Uidl(std::vector<std::uint64_t>& ids) {
    ids.clear();
    const CString before = m_strError;
    if (!SendCommand("UIDL\r\n", STEP_UIDL)) {
        if (m_strError == kSocketError)
            return UidlResult::Failed;
        m_strError = before;
        return UidlResult::Refused;
    }
    bool tooMany = false;
    CString line;
    for (;;) {
        if (!m_reader.ReadLine(m_socket, line) || line.View().empty()) {
            // An empty line without its LF: the server closed mid-listing.
            m_strError = kSocketError;
            ids.clear();
            return UidlResult::Failed;
        }
        std::string_view text = line.View();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (text == ".")
            break;
        // Dot-stuffing: a line of the listing that begins with a dot has one more.
        if (!text.empty() && text.front() == '.')
            text.remove_prefix(1);
        // "n uid": the id is the second word; a line without one is skipped.
        const auto numberEnd = text.find_first_of(" \t");
        if (numberEnd == std::string_view::npos)
            continue;
        text.remove_prefix(numberEnd);
        const auto uidBegin = text.find_first_not_of(" \t");
        if (uidBegin == std::string_view::npos)
            continue;
        text.remove_prefix(uidBegin);
        text = text.substr(0, text.find_first_of(" \t"));
        if (ids.size() >= kMaxUidlEntries)
            tooMany = true;
        else
            ids.push_back(UidHash(text));
    }
    if (tooMany) {
        ids.clear();
        return UidlResult::Refused;
    }
    return UidlResult::Listed;
}

std::uint64_t CPop3Client::UidHash(std::string_view uid) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char ch : uid) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 1099511628211ull;
    }
    return hash;
}

BOOL CPop3Client::Top(int nMessage, CString& header) {
    header.Empty();
    if (!SendCommand(CString("TOP ") + std::to_string(nMessage).c_str() + " 0\r\n", STEP_TOP))
        return FALSE;
    std::string block;
    for (;;) {
        CString line;
        // An empty line: the server closed before the reply's end.
        if (!m_reader.ReadLine(m_socket, line) || line.IsEmpty()) {
            m_strError = kSocketError;
            CloseSocket();
            m_bLoggedIn = FALSE;
            return FALSE;
        }
        std::string_view text = line.View();
        if (text == ".\r\n" || text == ".\n")
            break;
        if (text.front() == '.')
            text.remove_prefix(1);
        // The reader cuts an over-long line: it still ends where it ended.
        const bool ended = text.back() == '\n';
        if (block.size() + text.size() + (ended ? 0 : 1) <= kMaxHeaderBlock) {
            block += text;
            if (!ended)
                block += '\n';
        }
    }
    header = CString(std::string_view(block));
    return TRUE;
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
