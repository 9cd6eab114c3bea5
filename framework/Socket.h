// A blocking IPv4 TCP stream socket: exactly the operations the POP3 client uses,
// plain or carrying TLS. Every wait is bounded: Connect, StartTls, Send and Receive
// give up at the socket's deadline.
//
// Linked, not chosen at run time: CSocket and AfxSocketInit are defined by afx_Socket
// (framework/Socket.cpp over framework/SocketBackend.h) in the program and again by
// fake_Socket (tests/fakes/FakeSocket.cpp: the server's bytes from memory) in the tests
// that link the fake in its place.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace afx {

struct TlsSession; // the backend's TLS state of one connection

constexpr int SOCK_STREAM = 1;
constexpr int SOCKET_ERROR = -1;
constexpr long FD_ALL_EVENTS_MASK = 0x3f; // FD_READ FD_WRITE FD_OOB FD_ACCEPT FD_CONNECT FD_CLOSE

// How long one step (a connection attempt, a TLS handshake, or a command and its
// reply) may wait.
constexpr int kSocketTimeoutMs = 15000;

// Why StartTls failed, in the terms a user can act on. Its values index the
// program's table of reasons.
enum class TlsFailure {
    None,               // no failure (yet)
    Expired,            // the server's certificate (or its authority's) has expired
    NotYetValid,        // ... is not yet valid
    OtherName,          // ... names neither the host nor the address entered
    UntrustedAuthority, // ... does not chain to a root that the system trusts
    NotTls,             // the server's first bytes cannot begin TLS
    TimedOut,           // the step's deadline passed during the handshake
    BadCertificate,     // any other fault of the certificate
    HandshakeFailed,    // any other failure of the handshake
};

// Why Connect failed, in the terms a user can act on. Its values index the program's
// table of reasons.
enum class ConnectFailure {
    None,         // no failure (yet)
    NameNotFound, // the name lookup gave no address, or gave none by the deadline
    Refused,      // the host answered that nothing listens on the port
    TimedOut,     // the host did not answer the attempt by the deadline
    Unreachable,  // no route to the network or the host
    Aborted,      // Abort ended the attempt
    Failed,       // any other failure
};

// Starts the socket library once per process; later calls succeed at once.
BOOL AfxSocketInit();

class CSocket {
public:
    using Clock = std::chrono::steady_clock;

    CSocket() = default;
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // An open IPv4 TCP socket bound to any address and a port of the system's choice.
    // The event mask is accepted for its familiar signature: every call here blocks,
    // so no notifications are delivered. Starts a deadline.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                long lEvent = FD_ALL_EVENTS_MASK, LPCTSTR lpszSocketAddress = nullptr);
    // Host as dotted IPv4 address (four decimal parts, nothing before or after),
    // else by name (the first IPv4 address). Fails at the deadline, the name lookup
    // included, with the reason in GetConnectFailure. One lookup of a name runs at a
    // time in the process: a Connect to a name whose lookup still runs (one that an
    // earlier Connect gave up on) waits for that one's answer.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    // Why the last Connect failed; ConnectFailure::None after one that succeeded.
    ConnectFailure GetConnectFailure() const { return m_connectFailure; }
    // Makes the connected socket the client end of TLS 1.2 or later. The server's
    // certificate must chain to one of the system's trusted roots and name
    // lpszServerName: a host name (also sent as SNI) among its DNS names, a dotted
    // address among its IP addresses. There is no way to skip the check. Afterwards
    // Send and Receive carry TLS records and Close ends the session. False when the
    // handshake or the check fails or the deadline passes: the socket is then closed,
    // so nothing more can be sent on it, in the clear least of all.
    BOOL StartTls(LPCTSTR lpszServerName) {
        return m_pfnStartTls ? m_pfnStartTls(*this, lpszServerName) : FALSE;
    }
    BOOL IsSecure() const { return m_pTls != nullptr; }
    // Why the last StartTls failed; TlsFailure::None after one that succeeded.
    TlsFailure GetTlsFailure() const { return m_tlsFailure; }
    // Every byte, or SOCKET_ERROR (also at the deadline).
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // 1..nBufLen bytes of one system receive, 0 on orderly close, SOCKET_ERROR on
    // error, at the deadline, or when the socket is not open. Over TLS: decrypted
    // bytes, and only the server's close_notify is an orderly close.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    void Close();
    BOOL IsOpen() const { return m_hSocket != kInvalid; }
    // From any thread: the call under way on the socket (Connect with its lookup,
    // StartTls, Send, Receive) fails at once, and so does every later one until the
    // owner's Close and a new Create. Touches no handle the owner may close meanwhile.
    void Abort();

    // Begins a step: every wait from now on ends once the timeout has passed since
    // this call, however many calls the step makes, so a peer that trickles bytes
    // cannot stretch a step beyond the bound.
    void StartDeadline() { m_deadline = Clock::now() + std::chrono::milliseconds(m_nTimeoutMs); }
    // The length of a step: kSocketTimeoutMs; tests shorten it.
    void SetTimeout(int nMilliseconds) { m_nTimeoutMs = nMilliseconds; }

private:
    static BOOL BeginTls(CSocket& socket, LPCTSTR lpszServerName);
    ConnectFailure Attempt(LPCTSTR lpszHostAddress, UINT nHostPort);

    bool Aborted() const { return m_bAborted.load(); }

    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t m_hSocket = kInvalid;
    // Abort's state. The lock orders Abort's wake-up against Close and Create, which
    // open and close the backend's wake-up handle (kInvalid where it has none).
    std::mutex m_abortLock;
    std::atomic<bool> m_bAborted{false};
    std::intptr_t m_hWaker = kInvalid;
    ConnectFailure m_connectFailure = ConnectFailure::None;
    int m_nTimeoutMs = kSocketTimeoutMs;
    Clock::time_point m_deadline{}; // long past until a step begins
    // BeginTls, set by the backend's Create. Reached through this pointer so that a
    // socket layer without TLS (a test's in-memory socket) need not define it: there
    // StartTls fails.
    BOOL (*m_pfnStartTls)(CSocket&, LPCTSTR) = nullptr;
    TlsSession* m_pTls = nullptr; // while the connection carries TLS
    TlsFailure m_tlsFailure = TlsFailure::None;
    // The peer reset the connection before Connect saw it made: every later send
    // and receive fails, as they would had the reset come a moment later.
    bool m_bResetByPeer = false;
};

} // namespace afx
