// The smallest part of POP3 (RFC 1939) that tells how many messages wait in one
// mailbox: greeting, USER, PASS (or, with an access token, CAPA and AUTH: RFC 5034),
// STAT, UIDL, QUIT over one connection. Every exchange blocks until the server has
// answered or the step's deadline (framework/Socket.h) has passed. Operations return
// a success flag (Stat: a count, -1 for failure) and leave the failure in
// GetFailure(), and its text in GetError() for the caller to show; a success leaves
// both as they were.
#pragma once

#include "framework/Socket.h"
#include "framework/String.h"
#include "mailcheck/ReplyLineReader.h"

#include <atomic>
#include <cstdint>
#include <iterator>
#include <vector>

namespace mailcheck {

// Why the client's last failing call failed, as GetFailure() gives it.
enum class Pop3Failure {
    None,
    // An "-ERR" reply to a step, one per PopStep in its order (CPop3Client::StepFailure).
    GreetingRefused,
    UserRefused,
    PassRefused,
    StatRefused,
    RetrRefused,
    DeleRefused,
    QuitRefused,
    UidlRefused,
    TopRefused,
    CreateFailed,  // no socket
    ConnectFailed, // why: GetConnectFailure()
    NoServer,      // the server field names no server (ServerAddress.h)
    SocketError,   // a receive failed, or not logged in
    TlsFailed,     // why: GetTlsFailure()
    // Signing in with an access token (SetBearerToken).
    TokenNeedsTls, // the server is reached without TLS: nothing was sent
    NoTokenSignIn, // the server offers neither XOAUTH2 nor OAUTHBEARER
    TokenRefused,  // the server's status, when it gave one: GetSignInStatus()
    Count
};

class CPop3Client {
public:
    // The POP3 port, handed over with a plain host name.
    static constexpr int kPop3Port = 110;

    // The protocol step whose reply is read; selects the failure text of an "-ERR".
    enum PopStep {
        STEP_GREETING = 0,
        STEP_USER = 1,
        STEP_PASS = 2,
        STEP_STAT = 3,
        STEP_RETR = 4,
        STEP_DELE = 5,
        STEP_QUIT = 6,
        STEP_UIDL = 7,
        STEP_TOP = 8,
        STEP_COUNT
    };

    // The failure of an "-ERR" at that step.
    static constexpr Pop3Failure StepFailure(PopStep step) {
        return static_cast<Pop3Failure>(static_cast<int>(Pop3Failure::GreetingRefused) + step);
    }

    // The error texts, as GetError() gives them. A reply that begins with "-ERR"
    // (byte for byte) fails its step with that step's text:
    static constexpr const char* kStepFailures[] = {
        "Server didn't connect",
        "Bad user name",
        "Invalid username/password combination",
        "STATus couldn't be retrieved",
        "RETRieve failed",
        "Could not DELEte message",
        "Error while QUITting",
        "Unique IDs couldn't be listed",
        "TOP failed",
    };
    static_assert(std::size(kStepFailures) == STEP_COUNT, "one failure text per PopStep");
    static constexpr const char* kCreateFailed = "Unable to create the socket.";
    static constexpr const char* kConnectFailed = "Unable to connect to server";
    // After kConnectFailed, on a second line, why (afx::CSocket::GetConnectFailure),
    // in the order of afx::ConnectFailure:
    static constexpr const char* kConnectFailureReasons[] = {
        "", // none
        "The server's name was not found.",
        "Nothing answers on that port of the server.",
        "The server did not answer in time.",
        "There is no route to the server.",
        "The connection attempt was stopped.",
        "The connection could not be made.",
    };
    static_assert(std::size(kConnectFailureReasons) ==
                      static_cast<std::size_t>(afx::ConnectFailure::Failed) + 1,
                  "one reason per ConnectFailure");
    // ... and for a server field that names no server (ServerAddress.h).
    static constexpr const char* kNoServerReason = "The Server field names no server.";
    static constexpr const char* kSocketError = "Socket Error"; // a receive failed
    static constexpr const char* kTlsFailed = "Secure connection failed";
    // After kTlsFailed, on a second line, why (afx::CSocket::GetTlsFailure), in the
    // order of afx::TlsFailure:
    static constexpr const char* kTlsFailureReasons[] = {
        "", // none
        "The server's certificate has expired.",
        "The server's certificate is not yet valid.",
        "The server's certificate is for another name.",
        "The server's certificate is from an authority the system does not trust.",
        "The server does not speak TLS on that port.",
        "The handshake timed out.",
        "The server's certificate cannot be used for a secure connection.",
        "The server and this computer could not agree on a secure connection.",
    };
    static_assert(std::size(kTlsFailureReasons) ==
                      static_cast<std::size_t>(afx::TlsFailure::HandshakeFailed) + 1,
                  "one reason per TlsFailure");
    static constexpr const char* kTokenNeedsTls =
        "The sign-in is sent only over a secure connection";
    static constexpr const char* kNoTokenSignIn = "The server does not offer this sign-in";
    static constexpr const char* kTokenRefused = "The server refused the sign-in";
    // After kTokenRefused, on a second line, the status that the server gave.
    static constexpr const char* kStatusPrefix = "Status: ";

    // Each failure's text (its first line), in the order of Pop3Failure.
    static constexpr const char* kFailureTexts[] = {
        "",
        kStepFailures[STEP_GREETING],
        kStepFailures[STEP_USER],
        kStepFailures[STEP_PASS],
        kStepFailures[STEP_STAT],
        kStepFailures[STEP_RETR],
        kStepFailures[STEP_DELE],
        kStepFailures[STEP_QUIT],
        kStepFailures[STEP_UIDL],
        kStepFailures[STEP_TOP],
        kCreateFailed,
        kConnectFailed,
        kConnectFailed,
        kSocketError,
        kTlsFailed,
        kTokenNeedsTls,
        kNoTokenSignIn,
        kTokenRefused,
    };
    static_assert(std::size(kFailureTexts) == static_cast<std::size_t>(Pop3Failure::Count),
                  "one text per Pop3Failure");

    CPop3Client();
    // Sends QUIT if still logged in.
    ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    // Taken for the next Connect; a null argument changes nothing.
    void SetServer(afx::LPCTSTR lpszHost, int nPort);
    void SetCredentials(afx::LPCTSTR lpszUser, afx::LPCTSTR lpszPassword);
    afx::CString GetServer() const { return m_strServer; }
    int GetPort() const { return m_nPort; }
    afx::CString GetUser() const { return m_strUser; }
    afx::CString GetPassword() const { return m_strPassword; }
    // The password wiped from the client's memory: a later Connect sends an empty one.
    void ForgetPassword() { m_strPassword.Empty(); }
    // The access token of a sign-in (RFC 6750's bearer token), taken for the next
    // Connect in place of the password; empty: the password as before.
    void SetBearerToken(const afx::CString& strToken) { m_strToken = strToken; }
    // The token wiped from the client's memory, as ForgetPassword wipes the password.
    void ForgetBearerToken() { m_strToken.Empty(); }
    // The text of the last failure; empty before the first one.
    afx::CString GetError() const { return m_strError; }
    // The last failure; None before the first one. With ConnectFailed, TlsFailed and
    // TokenRefused, why (None, or empty, for any other failure):
    Pop3Failure GetFailure() const { return m_failure.failure; }
    afx::ConnectFailure GetConnectFailure() const { return m_failure.connect; }
    afx::TlsFailure GetTlsFailure() const { return m_failure.tls; }
    afx::CString GetSignInStatus() const { return m_failure.status; }

    // Connects and logs in: socket, connection, TLS when the server field asks for
    // it (ServerAddress.h; a plain host name connects on the port given), greeting,
    // USER, PASS. With an access token, in place of USER and PASS: CAPA, then AUTH
    // XOAUTH2 (OAUTHBEARER where the server offers only that), the token on a line of
    // its own after the server's "+"; a server reached without TLS is refused before
    // the connection (TokenNeedsTls), one that offers neither mechanism fails with
    // NoTokenSignIn, and a refusal (an "-ERR", or a "+" challenge, which is answered by
    // an empty line) with TokenRefused. TRUE when logged in (at once when already
    // logged in). FALSE with the socket closed and the error text of the first failing step:
    // kCreateFailed, kConnectFailed (with "\n" and the reason after it; also for a
    // server field that names no server, then with kNoServerReason),
    // kTlsFailed (handshake or certificate; with "\n" and the reason after it),
    // kSocketError, or the step's failure
    // text for an "-ERR" reply; a user name or password holding CR or LF fails its
    // step as "-ERR" would, with none of it sent.
    afx::BOOL Connect();
    // STAT: the first run of digits of the reply (2147483647 when it does not fit).
    // -1 with kSocketError when not logged in (the socket is closed: nothing is
    // sent, nothing received) or when a receive fails; -1 with the STAT failure
    // text for "-ERR"; -1 with the error text unchanged for a reply without a
    // digit (an empty one after the server closed, too). Never logs out.
    int Stat();
    // The same, and the mailbox's size in octets, the run of digits after the count
    // (-1 when the reply has none; saturating as the count does).
    int Stat(long long& nSize);

    // What UIDL brought back.
    enum class UidlResult { Listed, Refused, Failed };
    // Longest listing taken: a mailbox beyond it is told apart by its count alone.
    static constexpr std::size_t kMaxUidlEntries = 1000000;
    // UIDL without an argument: the listing's ids, each as UidHash gives it, in the
    // order the server sent them; the whole listing within the step's deadline.
    // Refused for "-ERR" (the command is optional: the error text unchanged) and for a
    // listing of more than kMaxUidlEntries (read to its end all the same); Failed
    // with kSocketError when not logged in, when a receive fails or when the server
    // closes before the listing's end.
    UidlResult Uidl(std::vector<std::uint64_t>& ids);
    // A unique id as the check keeps it: 64 bits of FNV-1a over its bytes. A 100,000
    // message mailbox is then 800 KB however long its ids; two ids of one mailbox
    // share a hash with a chance of about 3 in 10^10.
    static std::uint64_t UidHash(std::string_view uid);

    // The most of a message's header block that Top keeps, in bytes.
    static constexpr std::size_t kMaxHeaderBlock = 64 * 1024;
    // TOP n 0: the header block of message n (1 the oldest), its lines as sent
    // (dot-unstuffed, each ending in LF), into header; the whole reply is read within
    // the step's deadline, and of a block beyond kMaxHeaderBlock the rest is read and
    // dropped. FALSE with header empty: with the TOP failure text for "-ERR" (still
    // logged in); with kSocketError when not logged in or when the reply fails or
    // ends early, then logged out with the socket closed, so that nothing later is
    // read out of step.
    afx::BOOL Top(int nMessage, afx::CString& header);
    // QUIT and its reply, then the socket closes and the client is logged out,
    // whatever the reply. TRUE when not logged in (nothing sent) or when the reply
    // is not "-ERR"; FALSE with the QUIT failure text or kSocketError.
    afx::BOOL Quit();
    // From any thread, while another runs Connect, Stat, Top or Quit: the call under way
    // fails at once (its socket aborted, afx::CSocket::Abort), and so does every
    // later Connect, Stat, Top and Quit of this client, without a wait and nothing sent.
    // The owner's thread still closes the socket and may then destroy the client.
    void Abort();

private:
    // The tests' view of the state below (tests/pop3/Pop3ClientTestAccess.h).
    friend struct Pop3ClientTestAccess;

    // One reply line of the step (ReplyLineReader.h) into m_strResponse, and the
    // verdict on it: FALSE with the error text on a receive failure (the previous
    // response kept) or on a reply that begins with "-ERR".
    afx::BOOL ReadResponse(PopStep step);

    afx::CString m_strError;
    struct Failure {
        Pop3Failure failure = Pop3Failure::None;
        afx::ConnectFailure connect = afx::ConnectFailure::None;
        afx::TlsFailure tls = afx::TlsFailure::None;
        afx::CString status;
    } m_failure;
    afx::CString m_strResponse;
    afx::BOOL m_bLoggedIn = 0;
    int m_nPort = 0;
    afx::CString m_strServer;
    afx::CString m_strUser;
    afx::CString m_strPassword;
    afx::CString m_strToken;
    afx::CSocket m_socket;
    CReplyLineReader m_reader;
    std::atomic<bool> m_bAborted{false};

    // The failure, and its text with the reason on a second line.
    void Fail(Failure failure);
    void Fail(Pop3Failure failure) { Fail(Failure{failure, {}, {}, {}}); }
    afx::BOOL SignInWithToken();
    afx::BOOL SendAuthLine(const afx::CString& line);
    afx::BOOL SendCommand(const afx::CString& line, PopStep step);
    afx::BOOL SendAccountCommand(const char* command, const afx::CString& value, PopStep step);
    void CloseSocket();
};

static_assert(CPop3Client::StepFailure(CPop3Client::STEP_TOP) == Pop3Failure::TopRefused &&
                  CPop3Client::StepFailure(CPop3Client::STEP_COUNT) == Pop3Failure::CreateFailed,
              "one failure per PopStep, in its order");
namespace pop3_failure_texts {
constexpr bool InOrder() {
    using C = CPop3Client;
    const auto text = [](Pop3Failure failure) {
        return C::kFailureTexts[static_cast<std::size_t>(failure)];
    };
    for (int step = 0; step < C::STEP_COUNT; ++step)
        if (text(C::StepFailure(static_cast<C::PopStep>(step))) != C::kStepFailures[step])
            return false;
    return text(Pop3Failure::None)[0] == '\0' &&
           text(Pop3Failure::CreateFailed) == C::kCreateFailed &&
           text(Pop3Failure::ConnectFailed) == C::kConnectFailed &&
           text(Pop3Failure::NoServer) == C::kConnectFailed &&
           text(Pop3Failure::SocketError) == C::kSocketError &&
           text(Pop3Failure::TlsFailed) == C::kTlsFailed &&
           text(Pop3Failure::TokenNeedsTls) == C::kTokenNeedsTls &&
           text(Pop3Failure::NoTokenSignIn) == C::kNoTokenSignIn &&
           text(Pop3Failure::TokenRefused) == C::kTokenRefused;
}
} // namespace pop3_failure_texts
static_assert(pop3_failure_texts::InOrder(), "each failure's text in the order of Pop3Failure");

} // namespace mailcheck
