// A blocking IPv4 TCP stream socket: exactly the operations the POP3 client uses.
// Every wait is bounded: Connect, Send and Receive give up at the socket's deadline.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <chrono>

namespace afx {

constexpr int SOCK_STREAM = 1;
constexpr int SOCKET_ERROR = -1;
constexpr long FD_ALL_EVENTS_MASK = 0x3f; // FD_READ FD_WRITE FD_OOB FD_ACCEPT FD_CONNECT FD_CLOSE

// How long one step (a connection attempt, or a command and its reply) may wait.
constexpr int kSocketTimeoutMs = 15000;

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
    // Host as dotted IPv4 address, else by name (the first IPv4 address). Fails at
    // the deadline, the name lookup included.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    // Every byte, or SOCKET_ERROR (also at the deadline).
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // 1..nBufLen bytes of one system receive, 0 on orderly close, SOCKET_ERROR on
    // error, at the deadline, or when the socket is not open.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    void Close();
    BOOL IsOpen() const { return m_hSocket != kInvalid; }

    // Begins a step: every wait from now on ends once the timeout has passed since
    // this call, however many calls the step makes, so a peer that trickles bytes
    // cannot stretch a step beyond the bound.
    void StartDeadline() { m_deadline = Clock::now() + std::chrono::milliseconds(m_nTimeoutMs); }
    // The length of a step: kSocketTimeoutMs; tests shorten it.
    void SetTimeout(int nMilliseconds) { m_nTimeoutMs = nMilliseconds; }

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t m_hSocket = kInvalid;
    int m_nTimeoutMs = kSocketTimeoutMs;
    Clock::time_point m_deadline{}; // long past until a step begins
};

} // namespace afx
