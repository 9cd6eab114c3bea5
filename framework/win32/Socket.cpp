// CSocket on Winsock, started for version 1.1. The socket is non-blocking inside;
// each operation waits with select() until the deadline, so a blocking call never
// outlives its step. Once StartTls succeeded, Send and Receive go through the TLS
// layer (Socket_Tls.cpp).
#include "framework/Socket.h"
#include "framework/BoundedCall.h"
#include "framework/win32/WinSocket.h"

#include "framework/win32/Win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <string>

namespace afx {
namespace {

enum class Wait { Read, Write, Connect };

// 1 when the socket is ready (or has an error to report), 0 at the deadline, -1 when
// select() fails.
int WaitFor(SOCKET s, Wait what, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const auto ms = std::clamp<std::int64_t>(left.count(), 0, INT_MAX);
        timeval timeout{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        // A failed connection attempt is reported in the exception set.
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        const int n = ::select(0, what == Wait::Read ? &ready : nullptr,
                               what == Wait::Read ? nullptr : &ready,
                               what == Wait::Connect ? &failed : nullptr, &timeout);
        if (n > 0)
            return 1;
        if (n == 0 && Clock::now() >= deadline)
            return 0;
        if (n == SOCKET_ERROR)
            return -1;
    }
}

// The first IPv4 address of a name. The system's lookup cannot be given a time
// limit, so it runs on a worker thread that is abandoned at the deadline.
bool LookupIPv4(const char* host, in_addr& address, Clock::time_point deadline) {
    const auto found = CallWithin<in_addr>(
        [name = std::string(host)]() -> std::optional<in_addr> {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* answer = nullptr;
            std::optional<in_addr> first;
            if (::getaddrinfo(name.c_str(), nullptr, &hints, &answer) == 0 && answer != nullptr)
                first = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr;
            if (answer)
                ::freeaddrinfo(answer);
            return first;
        },
        deadline);
    if (!found)
        return false;
    address = *found;
    return true;
}

bool WouldBlock() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}

} // namespace

namespace winsock {

int SendAll(std::intptr_t socket, const void* bytes, int count, int flags,
            Clock::time_point deadline) {
    const auto s = static_cast<SOCKET>(socket);
    const char* next = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < count) {
        const int n = ::send(s, next + sent, count - sent, flags);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n == SOCKET_ERROR && WouldBlock() && WaitFor(s, Wait::Write, deadline) > 0)
            continue;
        return -1;
    }
    return count;
}

int ReceiveSome(std::intptr_t socket, void* bytes, int count, int flags,
                Clock::time_point deadline) {
    const auto s = static_cast<SOCKET>(socket);
    for (;;) {
        const int n = ::recv(s, static_cast<char*>(bytes), count, flags);
        if (n >= 0)
            return n;
        if (WouldBlock() && WaitFor(s, Wait::Read, deadline) > 0)
            continue;
        return -1;
    }
}

} // namespace winsock

BOOL AfxSocketInit() {
    static bool started = false;
    if (started)
        return TRUE;
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return FALSE;
    if (data.wVersion != MAKEWORD(1, 1)) {
        ::WSACleanup();
        return FALSE;
    }
    started = true;
    return TRUE;
}

CSocket::~CSocket() {
    Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, long /*lEvent*/,
                     LPCTSTR lpszSocketAddress) {
    if (IsOpen() || nSocketType != SOCK_STREAM)
        return FALSE;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = ::htons(static_cast<u_short>(nSocketPort));
    local.sin_addr.s_addr = ::htonl(INADDR_ANY);
    if (lpszSocketAddress) {
        local.sin_addr.s_addr = ::inet_addr(lpszSocketAddress);
        if (local.sin_addr.s_addr == INADDR_NONE)
            return FALSE;
    }
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return FALSE;
    u_long nonBlocking = 1;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking) != 0) {
        ::closesocket(s);
        return FALSE;
    }
    m_hSocket = static_cast<std::intptr_t>(s);
    m_pfnStartTls = &CSocket::BeginTls;
    StartDeadline();
    return TRUE;
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!IsOpen() || !lpszHostAddress)
        return FALSE;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = ::htons(static_cast<u_short>(nHostPort));
    peer.sin_addr.s_addr = ::inet_addr(lpszHostAddress);
    if (peer.sin_addr.s_addr == INADDR_NONE &&
        !LookupIPv4(lpszHostAddress, peer.sin_addr, m_deadline))
        return FALSE;
    const auto s = static_cast<SOCKET>(m_hSocket);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return TRUE;
    if (!WouldBlock() || WaitFor(s, Wait::Connect, m_deadline) <= 0)
        return FALSE;
    int error = 0;
    int length = sizeof error;
    return ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
           error == 0;
}

BOOL CSocket::BeginTls(CSocket& socket, LPCTSTR lpszServerName) {
    if (socket.IsOpen() && !socket.m_pTls && lpszServerName)
        socket.m_pTls = TlsConnect(socket.m_hSocket, lpszServerName, socket.m_deadline);
    if (socket.m_pTls)
        return TRUE;
    socket.Close();
    return FALSE;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0))
        return SOCKET_ERROR;
    if (m_pTls)
        return TlsSend(*m_pTls, lpBuf, nBufLen);
    return winsock::SendAll(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0))
        return SOCKET_ERROR;
    if (m_pTls)
        return TlsReceive(*m_pTls, lpBuf, nBufLen);
    return winsock::ReceiveSome(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
}

void CSocket::Close() {
    if (!IsOpen())
        return;
    TlsClose(m_pTls);
    m_pTls = nullptr;
    ::closesocket(static_cast<SOCKET>(m_hSocket));
    m_hSocket = kInvalid;
}

} // namespace afx
