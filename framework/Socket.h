// A blocking IPv4 TCP stream socket: exactly the operations the POP3 client uses.
// Every wait is bounded by kSocketTimeoutMs.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

namespace afx {

constexpr int SOCK_STREAM = 1;
constexpr int SOCKET_ERROR = -1;
constexpr long FD_ALL_EVENTS_MASK = 0x3f; // FD_READ FD_WRITE FD_OOB FD_ACCEPT FD_CONNECT FD_CLOSE

// How long a connection attempt, a send or a receive may wait before it fails.
constexpr int kSocketTimeoutMs = 15000;

// Starts the socket library once per process; later calls succeed at once.
BOOL AfxSocketInit();

class CSocket {
public:
    CSocket() = default;
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // An open IPv4 TCP socket bound to any address and a port of the system's choice.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                long lEvent = FD_ALL_EVENTS_MASK, LPCTSTR lpszSocketAddress = nullptr);
    // Host as dotted IPv4 address, else by name (the first IPv4 address).
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    // Every byte, or SOCKET_ERROR.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // 1..nBufLen bytes of one system receive, 0 on orderly close, SOCKET_ERROR on
    // error, on timeout, or when the socket is not open.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    void Close();
    BOOL IsOpen() const { return m_hSocket != kInvalid; }

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t m_hSocket = kInvalid;
};

} // namespace afx
