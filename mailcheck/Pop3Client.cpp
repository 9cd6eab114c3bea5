#include "mailcheck/Pop3Client.h"

#include "mailcheck/Base64.h"
#include "mailcheck/ServerAddress.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mailcheck {

using namespace afx;

namespace {

constexpr std::string_view kXoauth2 = "XOAUTH2";
constexpr std::string_view kOauthBearer = "OAUTHBEARER";
// The most of a server's status that a failure's text shows.
constexpr std::size_t kMaxStatus = 40;

bool Refused(std::string_view reply) {
    return reply.substr(0, 4) == "-ERR";
}

// A "+" continuation of AUTH (RFC 5034): "+", or "+ " and a base64 text; "+OK" is none.
bool Continues(std::string_view reply) {
    return !reply.empty() && reply.front() == '+' &&
           (reply.size() == 1 || reply[1] == ' ' || reply[1] == '\r' || reply[1] == '\n');
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The words of CAPA's "SASL" line hold the mechanism.
bool OffersMechanism(std::string_view saslLine, std::string_view mechanism) {
    std::size_t at = 0;
    while (at < saslLine.size()) {
        const auto begin = saslLine.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        const auto end = std::min(saslLine.find_first_of(" \t", begin), saslLine.size());
        if (SameLetters(saslLine.substr(begin, end - begin), mechanism))
            return true;
        at = end;
    }
    return false;
}

// The "status" of the JSON that a refusing server sends as its challenge (Google's
// and Dovecot's form: {"status":"401","schemes":"bearer","scope":"..."}), as far as
// it is made of letters, digits and "_.-"; shown to the user, so nothing else of it.
std::string ChallengeStatus(std::string_view challenge) {
    const std::optional<std::string> json = mailcheck::Base64Decode(challenge);
    if (!json)
        return {};
    const std::string_view text = *json;
    constexpr std::string_view kKey = "\"status\"";
    auto at = text.find(kKey);
    if (at == std::string_view::npos)
        return {};
    at = text.find_first_not_of(" \t\r\n", at + kKey.size());
    if (at == std::string_view::npos || text[at] != ':')
        return {};
    at = text.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos)
        return {};
    const bool quoted = text[at] == '"';
    if (quoted)
        ++at;
    std::string status;
    for (; at < text.size() && status.size() < kMaxStatus; ++at) {
        const char ch = text[at];
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                           (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' || ch == '-';
        if (!plain)
            break;
        status += ch;
    }
    // A quoted status ends at its quote; anything else in it is not shown.
    if (quoted && (at >= text.size() || text[at] != '"'))
        return {};
    return status;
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
        Fail({Pop3Failure::ConnectFailed, ConnectFailure::Aborted, {}, {}});
        return FALSE;
    }
    if (m_bLoggedIn)
        return TRUE;
    if (!m_socket.Create()) {
        Fail(Pop3Failure::CreateFailed);
        return FALSE;
    }
    m_reader.Clear();
    // Create started the deadline of the connection attempt; it also ended an
    // earlier abort of the socket, so the client's own is carried over.
    if (m_bAborted)
        m_socket.Abort();
    ServerAddress address;
    if (!ParseServerAddress(GetServer(), GetPort(), address)) {
        Fail(Pop3Failure::NoServer);
        CloseSocket();
        return FALSE;
    }
    // A token is as good as a password for as long as it lives: never in the clear.
    if (!m_strToken.IsEmpty() && !address.bTls) {
        Fail(Pop3Failure::TokenNeedsTls);
        CloseSocket();
        return FALSE;
    }
    if (!m_socket.Connect(address.strHost, address.nPort)) {
        Fail({Pop3Failure::ConnectFailed, m_socket.GetConnectFailure(), {}, {}});
        CloseSocket();
        return FALSE;
    }
    // TLS from the first byte; a failed handshake or certificate check ends the
    // attempt before the account is sent.
    if (address.bTls) {
        m_socket.StartDeadline();
        if (!m_socket.StartTls(address.strHost)) {
            Fail({Pop3Failure::TlsFailed, {}, m_socket.GetTlsFailure(), {}});
            CloseSocket();
            return FALSE;
        }
    }
    m_socket.StartDeadline();
    if (!ReadResponse(STEP_GREETING)) {
        CloseSocket();
        return FALSE;
    }
    const BOOL bSignedIn = m_strToken.IsEmpty()
                               ? SendAccountCommand("USER ", GetUser(), STEP_USER) &&
                                     SendAccountCommand("PASS ", GetPassword(), STEP_PASS)
                               : SignInWithToken();
    if (!bSignedIn) {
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
    const Failure failureBefore = m_failure;
    if (!SendCommand("UIDL\r\n", STEP_UIDL)) {
        if (m_failure.failure == Pop3Failure::SocketError)
            return UidlResult::Failed;
        m_strError = before;
        m_failure = failureBefore;
        return UidlResult::Refused;
    }
    bool tooMany = false;
    CString line;
    for (;;) {
        if (!m_reader.ReadLine(m_socket, line) || line.View().empty()) {
            // An empty line without its LF: the server closed mid-listing.
            Fail(Pop3Failure::SocketError);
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
            Fail(Pop3Failure::SocketError);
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
        Fail(Pop3Failure::SocketError);
        return FALSE;
    }
    m_strResponse = std::move(line);
    // Only a leading "-ERR", byte for byte, fails a step.
    if (Refused(m_strResponse.View())) {
        Fail(StepFailure(step));
        return FALSE;
    }
    return TRUE;
}

void CPop3Client::Fail(Failure failure) {
    const auto index = static_cast<std::size_t>(failure.failure);
    m_strError = index < std::size(kFailureTexts) ? kFailureTexts[index] : "";
    const char* reason = "";
    if (failure.failure == Pop3Failure::ConnectFailed)
        reason = kConnectFailureReasons[static_cast<std::size_t>(failure.connect)];
    else if (failure.failure == Pop3Failure::NoServer)
        reason = kNoServerReason;
    else if (failure.failure == Pop3Failure::TlsFailed)
        reason = kTlsFailureReasons[static_cast<std::size_t>(failure.tls)];
    if (*reason)
        (m_strError += "\n") += reason;
    if (failure.failure == Pop3Failure::TokenRefused && !failure.status.IsEmpty())
        ((m_strError += "\n") += kStatusPrefix) += failure.status;
    m_failure = std::move(failure);
}

// CAPA, then AUTH with the token (RFC 7628's OAUTHBEARER, or XOAUTH2, which Microsoft
// and Google take): the command alone, and the token only after the server's "+",
// since Microsoft refuses it as AUTH's own argument.
BOOL CPop3Client::SignInWithToken() {
    if (!SendAuthLine("CAPA\r\n"))
        return FALSE;
    bool xoauth2 = false;
    bool oauthBearer = false;
    // A server without CAPA offers no SASL either.
    while (!Refused(m_strResponse.View())) {
        CString line;
        if (!m_reader.ReadLine(m_socket, line) || line.IsEmpty()) {
            Fail(Pop3Failure::SocketError);
            return FALSE;
        }
        const std::string_view text = WithoutLineEnd(line.View());
        if (text == ".")
            break;
        if (text.size() > 4 && SameLetters(text.substr(0, 5), "SASL ")) {
            xoauth2 = xoauth2 || OffersMechanism(text.substr(5), kXoauth2);
            oauthBearer = oauthBearer || OffersMechanism(text.substr(5), kOauthBearer);
        }
    }
    if (!xoauth2 && !oauthBearer) {
        Fail(Pop3Failure::NoTokenSignIn);
        return FALSE;
    }
    // The fields end at a control character: a user name with one would bring fields
    // of its own, so none of it is sent.
    const CString account = GetUser();
    CString user;
    for (const char ch : account.View()) {
        if (static_cast<unsigned char>(ch) < ' ' || ch == 0x7f) {
            Fail(Pop3Failure::TokenRefused);
            return FALSE;
        }
        // OAUTHBEARER's user is a SASL name (RFC 5801), with "," and "=" escaped.
        if (!xoauth2 && (ch == ',' || ch == '='))
            user += ch == ',' ? "=2C" : "=3D";
        else
            user += ch;
    }
    if (!SendAuthLine(CString("AUTH ") + CString(xoauth2 ? kXoauth2 : kOauthBearer) + "\r\n"))
        return FALSE;
    if (!Continues(m_strResponse.View())) {
        Fail(Pop3Failure::TokenRefused);
        return FALSE;
    }
    // Each piece a CString, wiped as it goes.
    const CString message = (xoauth2 ? CString("user=") + user : CString("n,a=") + user + ",") +
                            "\x01"
                            "auth=Bearer " +
                            m_strToken + "\x01\x01";
    if (!SendAuthLine(mailcheck::Base64Encode(message.View()) + "\r\n"))
        return FALSE;
    if (Continues(m_strResponse.View())) {
        // The refusal's challenge: the exchange ends with an empty line, and the
        // server's "-ERR" to it.
        std::string_view challenge = WithoutLineEnd(m_strResponse.View()).substr(1);
        if (!challenge.empty() && challenge.front() == ' ')
            challenge.remove_prefix(1);
        CString status(std::string_view(ChallengeStatus(challenge)));
        SendAuthLine("\r\n");
        Fail({Pop3Failure::TokenRefused, {}, {}, std::move(status)});
        return FALSE;
    }
    if (Refused(m_strResponse.View())) {
        Fail(Pop3Failure::TokenRefused);
        return FALSE;
    }
    return TRUE;
}

// One line of a sign-in and the server's reply, whatever it says, within one
// deadline; a server that closes fails it, as a failed receive does.
BOOL CPop3Client::SendAuthLine(const CString& line) {
    m_socket.StartDeadline();
    m_socket.Send(line.GetString(), line.GetLength());
    CString reply;
    if (!m_reader.ReadLine(m_socket, reply) || reply.IsEmpty()) {
        Fail(Pop3Failure::SocketError);
        return FALSE;
    }
    m_strResponse = std::move(reply);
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
        Fail(StepFailure(step));
        return FALSE;
    }
    // The PASS line and the texts it is built of are CStrings: wiped as they go.
    return SendCommand(CString(command) + value + "\r\n", step);
}

void CPop3Client::CloseSocket() {
    m_socket.Close();
    m_reader.Clear();
}

} // namespace mailcheck
