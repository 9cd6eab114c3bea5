// CSocket on POSIX sockets. The socket is non-blocking inside; each operation waits
// with poll() until the deadline, so a blocking call never outlives its step. Once
// StartTls succeeded, Send and Receive go through the TLS layer (Socket_Tls.cpp).
#include "framework/Socket.h"
#include "framework/BoundedCall.h"

#include "framework/linux/PosixSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace afx {
namespace posix {

int WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const auto timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return 1;
        if (ready == 0 && Clock::now() >= deadline)
            return 0;
        if (ready < 0 && errno != EINTR)
            return -1;
    }
}

int SendAll(int fd, const void* bytes, int count, int flags, Clock::time_point deadline) {
    const char* next = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < count) {
        const ssize_t n =
            ::send(fd, next + sent, static_cast<std::size_t>(count - sent), flags | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(fd, POLLOUT, deadline) > 0)
            continue;
        return -1;
    }
    return count;
}

int ReceiveSome(int fd, void* bytes, int count, int flags, Clock::time_point deadline) {
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, static_cast<std::size_t>(count), flags);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline) > 0)
            continue;
        return -1;
    }
}

} // namespace posix

namespace {

using posix::WaitFor;

// The first IPv4 address of a name. The system's lookup cannot be given a time
// limit, so it runs on a worker thread that is abandoned at the deadline.
bool LookupIPv4(const char* host, in_addr& address, Clock::time_point deadline) {
    const auto found = CallWithin<in_addr>(
        [name = std::string(host)]() -> std::optional<in_addr> {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = ::SOCK_STREAM;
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

} // namespace

BOOL AfxSocketInit() {
    return TRUE; // POSIX sockets need no start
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
    local.sin_port = htons(static_cast<std::uint16_t>(nSocketPort));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (lpszSocketAddress && ::inet_aton(lpszSocketAddress, &local.sin_addr) == 0)
        return FALSE;
    const int fd = ::socket(AF_INET, ::SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return FALSE;
    }
    m_hSocket = fd;
    m_pfnStartTls = &CSocket::BeginTls;
    StartDeadline();
    return TRUE;
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!IsOpen() || !lpszHostAddress)
        return FALSE;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(nHostPort));
    // inet_aton reads every form inet_addr reads ("127.0.0.1", also "127.1").
    if (::inet_aton(lpszHostAddress, &peer.sin_addr) == 0 &&
        !LookupIPv4(lpszHostAddress, peer.sin_addr, m_deadline))
        return FALSE;
    const int fd = static_cast<int>(m_hSocket);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return TRUE;
    if (errno != EINPROGRESS && errno != EINTR)
        return FALSE;
    if (WaitFor(fd, POLLOUT, m_deadline) <= 0)
        return FALSE;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

BOOL CSocket::BeginTls(CSocket& socket, LPCTSTR lpszServerName) {
    if (socket.IsOpen() && !socket.m_pTls && lpszServerName)
        socket.m_pTls =
            TlsConnect(static_cast<int>(socket.m_hSocket), lpszServerName, socket.m_deadline);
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
    return posix::SendAll(static_cast<int>(m_hSocket), lpBuf, nBufLen, nFlags, m_deadline);
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0))
        return SOCKET_ERROR;
    if (m_pTls)
        return TlsReceive(*m_pTls, lpBuf, nBufLen);
    return posix::ReceiveSome(static_cast<int>(m_hSocket), lpBuf, nBufLen, nFlags, m_deadline);
}

void CSocket::Close() {
    if (!IsOpen())
        return;
    TlsClose(m_pTls);
    m_pTls = nullptr;
    ::close(static_cast<int>(m_hSocket));
    m_hSocket = kInvalid;
}

} // namespace afx
