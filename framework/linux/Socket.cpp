// CSocket's raw calls on POSIX sockets: non-blocking sockets, waits with poll() on
// the socket and the abort's eventfd.
#include "framework/SocketBackend.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace afx::raw {
namespace {

// StartConnect uses this for a connect that fails at once, Connected for one that fails later, so
// both report the same reason. An errno not listed becomes Failed.
ConnectFailure FromErrno(int error) {
    switch (error) {
    case ECONNREFUSED:
        return ConnectFailure::Refused;
    case ETIMEDOUT:
        return ConnectFailure::TimedOut;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
        return ConnectFailure::Unreachable;
    default:
        return ConnectFailure::Failed;
    }
}

} // namespace

bool Startup() {
    return true; // POSIX sockets need no start
}

// local is stored as it comes, so it must already be in network byte order, while port is in host
// order. Port 0 lets the system pick one, which Listen reads back with getsockname.
Handle Open(std::uint32_t local, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = local;
    const int fd = ::socket(AF_INET, ::SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kInvalid;
    // The caller has no handle yet, so a failed bind must close the descriptor here or it would
    // leak.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kInvalid;
    }
    return fd;
}

void Close(Handle socket) {
    ::close(static_cast<int>(socket));
}

// kInvalid is no dead end: WaitFor then polls in short steps, and CloseWaker skips it.
Handle OpenWaker() {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd < 0 ? kInvalid : fd;
}

// WaitFor never reads the counter back, so one write keeps the waker readable and ends later waits
// on it too.
void Wake(Handle waker) {
    const std::uint64_t one = 1;
    // Only fails when the counter is full, which is as signalled as it gets.
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(waker), &one, sizeof one);
}

void CloseWaker(Handle waker) {
    if (waker != kInvalid)
        ::close(static_cast<int>(waker));
}

// address is in network byte order and is left untouched when the text is refused.
bool ParseIPv4(const char* text, std::uint32_t& address) {
    // Not inet_aton: it reads "127.1" and stops at a space, so "127.0.0.1 junk"
    // would pass for an address.
    in_addr parsed{};
    if (::inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    address = parsed.s_addr;
    return true;
}

Lookup LookupIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = ::SOCK_STREAM;
    addrinfo* answer = nullptr;
    Lookup result;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &answer);
    // Only the first answer is used, still in network byte order.
    if (status == 0 && answer != nullptr)
        result.address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr;
    else if (status == EAI_SYSTEM || status == EAI_MEMORY)
        result.failure = ConnectFailure::Failed;
    else
        result.failure = ConnectFailure::NameNotFound; // EAI_NONAME, EAI_NODATA, EAI_AGAIN ...
    if (answer)
        ::freeaddrinfo(answer);
    return result;
}

// Returns 1 when connected at once, 0 while the connect goes on, or kFailed with failure set.
int StartConnect(Handle socket, std::uint32_t address, std::uint16_t port,
                 ConnectFailure& failure) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    if (::connect(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&peer),
                  sizeof peer) == 0)
        return 1;
    // An interrupted connect carries on in the background, so it counts as in progress; a second
    // connect() would fail with EALREADY.
    if (errno == EINPROGRESS || errno == EINTR)
        return 0;
    failure = FromErrno(errno);
    return kFailed;
}

// Ask only once the socket is writable: a connect still under way also has SO_ERROR 0 and would
// pass for Connected. Reading SO_ERROR clears it, so a second call would miss the error.
// ResetByPeer leaves failure unset.
ConnectResult Connected(Handle socket, ConnectFailure& failure) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        failure = ConnectFailure::Failed;
        return ConnectResult::Failed;
    }
    if (error == ECONNRESET || error == EPIPE)
        return ConnectResult::ResetByPeer;
    if (error == 0)
        return ConnectResult::Connected;
    failure = FromErrno(error);
    return ConnectResult::Failed;
}

// Returns 1 when the socket is ready, 0 at the deadline, kFailed on an abort or a poll error.
int WaitFor(Handle socket, Event event, Clock::time_point deadline) {
    const short events = event == Event::Read ? POLLIN : POLLOUT;
    const AbortSignal* abort = CurrentAbort();
    const int waker = abort ? static_cast<int>(abort->waker) : -1;
    for (;;) {
        if (Aborted())
            return kFailed;
        // Rounded up: 0.4 ms left gives a timeout of 1, where 0 would spin until the deadline. A
        // deadline already past clamps to 0, so the socket still gets one look.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        auto timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        // Without its eventfd (none could be opened) an abort is looked for often.
        if (abort && waker < 0)
            timeout = std::min(timeout, kAbortLookMs);
        // A negative descriptor is left out of the poll.
        pollfd entries[] = {{static_cast<int>(socket), events, 0}, {waker, POLLIN, 0}};
        const int ready = ::poll(entries, 2, timeout);
        // Looked at before the socket, so an abort wins when both are ready.
        if (entries[1].revents != 0)
            return kFailed;
        // An error or hang-up also counts as ready; the next send or receive reports it.
        if (ready > 0)
            return 1;
        // A poll cut short by kAbortLookMs or INT_MAX ends before the deadline and goes round
        // again.
        if (ready == 0 && Clock::now() >= deadline)
            return 0;
        if (ready < 0 && errno != EINTR)
            return kFailed;
    }
}

// May send fewer than count bytes. MSG_NOSIGNAL turns a write to a closed connection into EPIPE,
// where SIGPIPE would by default end the process.
int SendOnce(Handle socket, const void* bytes, int count, int flags) {
    for (;;) {
        const ssize_t n = ::send(static_cast<int>(socket), bytes, static_cast<std::size_t>(count),
                                 flags | MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
    }
}

// For a count above 0, a result of 0 is the peer's orderly end, distinct from kWouldBlock, which
// means nothing has arrived yet.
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
