// CSocket's raw calls on Winsock, started for version 1.1: non-blocking sockets,
// waits with select(). select waits on sockets alone, so an abort is seen by
// waking every few milliseconds to look at its flag.
#include "framework/SocketBackend.h"

#include "framework/win32/Win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

namespace afx::raw {
namespace {

// Reads the thread's last Winsock error, so it must run straight after the failed call, before
// another can replace it.
int Failure() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

ConnectFailure FromError(int error) {
    switch (error) {
    case WSAECONNREFUSED:
        return ConnectFailure::Refused;
    case WSAETIMEDOUT:
        return ConnectFailure::TimedOut;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN:
    case WSAENETDOWN:
        return ConnectFailure::Unreachable;
    default:
        return ConnectFailure::Failed;
    }
}

} // namespace

// Only a success is remembered: after a failure the next call tries again.
bool Startup() {
    static bool started = false;
    if (started)
        return true;
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return false;
    // WSAStartup can succeed with a version other than the one asked for; that success still
    // counts and needs its own WSACleanup.
    if (data.wVersion != MAKEWORD(1, 1)) {
        ::WSACleanup();
        return false;
    }
    started = true;
    return true;
}

// The local address comes in network byte order, the port in host order; port 0 lets the system
// choose one.
Handle Open(std::uint32_t local, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = local;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kInvalid;
    u_long nonBlocking = 1;
    // Non-blocking mode is set before the handle is handed out, so that StartConnect returns at
    // once and the waiting is left to WaitFor.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking) != 0) {
        ::closesocket(s);
        return kInvalid;
    }
    return static_cast<Handle>(s);
}

void Close(Handle socket) {
    ::closesocket(static_cast<SOCKET>(socket));
}

Handle OpenWaker() {
    return kInvalid;
}

void Wake(Handle /*waker*/) {}

void CloseWaker(Handle /*waker*/) {}

bool ParseIPv4(const char* text, std::uint32_t& address) {
    // Not inet_addr: it reads "127.1" and stops at a space, so "127.0.0.1 junk"
    // would pass for an address.
    in_addr parsed{};
    // InetPtonA gives 1 only for a complete dotted address; otherwise the caller's address is left
    // untouched. The result is in network byte order, as Open and StartConnect take it.
    if (::InetPtonA(AF_INET, text, &parsed) != 1)
        return false;
    address = static_cast<std::uint32_t>(parsed.s_addr);
    return true;
}

Lookup LookupIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    Lookup result;
    // The hints admit IPv4 answers only, which makes the cast to sockaddr_in valid. Of several
    // addresses the first is used.
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &answer);
    if (status == 0 && answer != nullptr)
        result.address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr;
    else if (status == WSA_NOT_ENOUGH_MEMORY || status == WSANOTINITIALISED)
        result.failure = ConnectFailure::Failed;
    else // WSAHOST_NOT_FOUND, WSANO_DATA, WSATRY_AGAIN, WSANO_RECOVERY ...
        result.failure = ConnectFailure::NameNotFound;
    if (answer)
        ::freeaddrinfo(answer);
    return result;
}

// Gives 1 when connected at once and 0 while the attempt is under way: then WaitFor with
// Event::Connect sees it end and Connected tells how. The failure is set only with kFailed.
int StartConnect(Handle socket, std::uint32_t address, std::uint16_t port,
                 ConnectFailure& failure) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = ::htons(port);
    peer.sin_addr.s_addr = address;
    if (::connect(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&peer),
                  sizeof peer) == 0)
        return 1;
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return 0;
    failure = FromError(error);
    return kFailed;
}

ConnectResult Connected(Handle socket, ConnectFailure& failure) {
    int error = 0;
    int length = sizeof error;
    // Reading SO_ERROR also clears it, so the outcome can be asked for only once per attempt.
    if (::getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&error), &length) != 0) {
        failure = ConnectFailure::Failed;
        return ConnectResult::Failed;
    }
    // A reset or aborted connection has its own result and leaves the failure parameter unset.
    if (error == WSAECONNRESET || error == WSAECONNABORTED)
        return ConnectResult::ResetByPeer;
    if (error == 0)
        return ConnectResult::Connected;
    failure = FromError(error);
    return ConnectResult::Failed;
}

int WaitFor(Handle socket, Event event, Clock::time_point deadline) {
    const auto s = static_cast<SOCKET>(socket);
    const bool abortable = CurrentAbort() != nullptr;
    for (;;) {
        if (Aborted())
            return kFailed;
        // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning with a zero timeout. A
        // deadline already past is clamped to 0, which still polls the socket once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        auto ms = std::clamp<std::int64_t>(left.count(), 0, INT_MAX);
        if (abortable)
            ms = std::min<std::int64_t>(ms, kAbortLookMs);
        // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
        timeval timeout{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
        // select overwrites the sets with its results, so they are filled anew in each round.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        // A failed connection attempt is reported in the exception set.
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        const bool read = event == Event::Read;
        const int n = ::select(0, read ? &ready : nullptr, read ? nullptr : &ready,
                               event == Event::Connect ? &failed : nullptr, &timeout);
        // An abort raised during the wait wins over a ready socket.
        if (n > 0)
            return Aborted() ? kFailed : 1;
        // Without an event before the deadline, only this slice of the wait has ended, and the
        // loop goes on.
        if (n == 0 && Clock::now() >= deadline)
            return 0;
        if (n == SOCKET_ERROR)
            return kFailed;
    }
}

int SendOnce(Handle socket, const void* bytes, int count, int flags) {
    const int n =
        ::send(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), count, flags);
    // May be less than count: the socket takes what fits in its buffer, and the rest is the
    // caller's to send.
    return n >= 0 ? n : Failure();
}

int ReceiveOnce(Handle socket, void* bytes, int count, int flags) {
    const int n = ::recv(static_cast<SOCKET>(socket), static_cast<char*>(bytes), count, flags);
    // For a non-zero count, 0 means that the peer has closed its sending side; having no data yet
    // is kWouldBlock instead.
    return n >= 0 ? n : Failure();
}

} // namespace afx::raw
