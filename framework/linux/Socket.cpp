// CSocket's raw calls on POSIX sockets: non-blocking sockets, waits with poll().
#include "framework/SocketBackend.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace afx::raw {

bool Startup() {
    return true; // POSIX sockets need no start
}

// Both addresses and the results of ParseIPv4 and LookupIPv4 are in network byte order, while
// ports come in host order and are swapped here. Port 0 lets the system choose one.
Handle Open(std::uint32_t local, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = local;
    const int fd = ::socket(AF_INET, ::SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kInvalid;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kInvalid;
    }
    return fd;
}

void Close(Handle socket) {
    ::close(static_cast<int>(socket));
}

bool ParseIPv4(const char* text, std::uint32_t& address) {
    // inet_aton reads every form inet_addr reads ("127.0.0.1", also "127.1").
    in_addr parsed{};
    if (::inet_aton(text, &parsed) == 0)
        return false;
    // Written only on success, so a caller's value survives text that cannot be parsed.
    address = parsed.s_addr;
    return true;
}

// Takes the first IPv4 answer and ignores the rest. The call blocks while the resolver works, and
// no deadline bounds it.
std::optional<std::uint32_t> LookupIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = ::SOCK_STREAM;
    addrinfo* answer = nullptr;
    std::optional<std::uint32_t> first;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &answer) == 0 && answer != nullptr)
        first = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr;
    if (answer)
        ::freeaddrinfo(answer);
    return first;
}

int StartConnect(Handle socket, std::uint32_t address, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    if (::connect(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&peer),
                  sizeof peer) == 0)
        return 1;
    // An interrupted connect goes on in the background, so EINTR counts as pending like
    // EINPROGRESS. The caller then waits for Event::Write and asks Connected.
    return errno == EINPROGRESS || errno == EINTR ? 0 : kFailed;
}

// Meaningful only once the socket has become writable: a pending attempt also shows error 0.
// Reading SO_ERROR clears it, so a second call could report a failed attempt as connected.
ConnectResult Connected(Handle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return ConnectResult::Failed;
    if (error == ECONNRESET || error == EPIPE)
        return ConnectResult::ResetByPeer;
    return error == 0 ? ConnectResult::Connected : ConnectResult::Failed;
}

// Returns 1 when ready, 0 at the deadline, else kFailed. poll also wakes for errors and hang-ups,
// so 1 promises that the next call won't block, not that it succeeds.
int WaitFor(Handle socket, Event event, Clock::time_point deadline) {
    const short events = event == Event::Read ? POLLIN : POLLOUT;
    for (;;) {
        // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the deadline. A past
        // deadline gives 0, which still looks at the socket once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const auto timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        pollfd entry{static_cast<int>(socket), events, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return 1;
        if (ready == 0 && Clock::now() >= deadline)
            return 0;
        if (ready < 0 && errno != EINTR)
            return kFailed;
    }
}

int SendOnce(Handle socket, const void* bytes, int count, int flags) {
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE, which
        // would by default end the process. Fewer than count bytes may be taken.
        const ssize_t n = ::send(static_cast<int>(socket), bytes, static_cast<std::size_t>(count),
                                 flags | MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
    }
}

// For a nonzero count, 0 means the peer has closed its side; kWouldBlock means nothing has arrived
// yet.
int ReceiveOnce(Handle socket, void* bytes, int count, int flags) {
    for (;;) {
        const ssize_t n =
            ::recv(static_cast<int>(socket), bytes, static_cast<std::size_t>(count), flags);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
    }
}

} // namespace afx::raw
