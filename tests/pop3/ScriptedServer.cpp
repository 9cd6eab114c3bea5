/*
 * Plays the server's side of loopback connections for client tests, and sets up ports and a
 * process state in which connecting fails. A scripted server binds its port in the constructor and
 * lets a thread accept one client, carry out the actions in order and close. The thread's results
 * are read only after Finish has joined it, which is why they need no lock. Sockets are kept in
 * members as std::intptr_t, with -1 for none, and converted to the platform's type at each use.
 */
#include "tests/pop3/ScriptedServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>

namespace pop3test {
namespace {

// No wait of a test server outlasts this.
constexpr int kServerWaitMs = 20000;

#ifdef _WIN32
using Sock = SOCKET;
using Length = int;
const Sock kNoSocket = INVALID_SOCKET;
void CloseSock(Sock s) {
    closesocket(s);
}
void StartSockets() {
    // A function-local static runs the startup once, however many sockets are made.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
using Sock = int;
using Length = std::size_t;
const Sock kNoSocket = -1;
void CloseSock(Sock s) {
    close(s);
}
void StartSockets() {}
#endif

Sock ToSock(std::intptr_t s) {
    return static_cast<Sock>(s);
}
// Maps the platform's invalid socket to -1, so that the classes can test their members against one
// value everywhere.
std::intptr_t FromSock(Sock s) {
    return s == kNoSocket ? -1 : static_cast<std::intptr_t>(s);
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    return address;
}

// Needed because Bound asks for port 0: the system picks the number, and only the socket can tell
// which one it got.
int PortOf(Sock s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A socket bound to 127.0.0.1 on a free port; listening when backlog >= 0.
Sock Bound(int backlog) {
    StartSockets();
    Sock s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = Loopback(0);
    // A failed bind or listen closes the socket and gives kNoSocket, so callers have one value to
    // test and nothing to release.
    if (s != kNoSocket &&
        (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
         (backlog >= 0 && listen(s, backlog) != 0))) {
        CloseSock(s);
        s = kNoSocket;
    }
    return s;
}

// Whether s becomes readable (or writable) within ms.
bool Ready(Sock s, bool forWrite, int ms) {
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // The bound is split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    return select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &timeout) > 0;
#else
    // poll also counts an error or a hangup as an event, so a true result may mean that the next
    // call on the socket will fail.
    pollfd entry{s, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    return poll(&entry, 1, ms) > 0;
#endif
}

void SetNonBlocking(Sock s) {
#ifdef _WIN32
    u_long on = 1;
    ioctlsocket(s, static_cast<long>(FIONBIO), &on);
#else
    int on = 1;
    ioctl(s, FIONBIO, &on);
#endif
}

// A received byte count: > 0 bytes, 0 closed, < 0 error or nothing within the bound.
int ReceiveSome(Sock s, char* buffer, int size) {
    if (!Ready(s, false, kServerWaitMs))
        return -1;
    return static_cast<int>(recv(s, buffer, static_cast<Length>(size), 0));
}

bool SendAll(Sock s, const std::string& bytes) {
#ifdef _WIN32
    const int flags = 0;
#else
    const int flags = MSG_NOSIGNAL; // a client that has gone must not kill the test
#endif
    std::size_t sent = 0;
    // send may take only part of the bytes, so the loop goes on from the first one not yet taken.
    while (sent < bytes.size()) {
        const auto n =
            send(s, bytes.data() + sent, static_cast<Length>(bytes.size() - sent), flags);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// The listener is bound and its port known before the thread starts, so a client may connect as
// soon as the constructor returns; the backlog holds it until Run accepts.
ScriptedServer::ScriptedServer(std::vector<Action> script) : m_script(std::move(script)) {
    const Sock listener = Bound(4);
    m_listener = FromSock(listener);
    if (listener != kNoSocket)
        m_port = PortOf(listener);
    m_thread = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
    Finish();
}

// May be called repeatedly: after the first call the thread is no longer joinable and m_listener
// is -1. It blocks until the script has ended, so a client still open in the calling thread can
// hold it up for a whole server wait.
void ScriptedServer::Finish() {
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener != -1) {
        CloseSock(ToSock(m_listener));
        m_listener = -1;
    }
}

std::string ScriptedServer::Received() {
    Finish();
    return m_received;
}

bool ScriptedServer::Accepted() {
    Finish();
    return m_accepted;
}

void ScriptedServer::Run() {
    const Sock listener = ToSock(m_listener);
    if (listener == kNoSocket || !Ready(listener, false, kServerWaitMs))
        return;
    const Sock client = accept(listener, nullptr, nullptr);
    if (client == kNoSocket)
        return;
    m_accepted = true;
    char buffer[4096];
    // Reads the client until it closes, keeping what it sent.
    const auto drain = [&] {
        // Ends when the client closes, on an error, or after kServerWaitMs without a byte.
        for (int n; (n = ReceiveSome(client, buffer, sizeof buffer)) > 0;)
            m_received.append(buffer, static_cast<std::size_t>(n));
    };
    for (const Action& action : m_script) {
        switch (action.kind) {
        case Action::Say:
            SendAll(client, action.bytes);
            break;
        case Action::Trickle:
            for (char byte : action.bytes) {
                // Leaves only the loop over the bytes; the actions after this one still run. The
                // pause follows the last byte too, so 3 bytes at 100 ms take about 300 ms.
                if (!SendAll(client, std::string(1, byte)))
                    break;
                SleepMs(action.ms);
            }
            break;
        case Action::Stream: {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(action.ms);
            // The time is checked between whole sends. Waiting for room first ends the stream if
            // the client stops reading for kServerWaitMs.
            while (std::chrono::steady_clock::now() < end && Ready(client, true, kServerWaitMs) &&
                   SendAll(client, action.bytes)) {
            }
            break;
        }
        case Action::Hear:
            // One byte at a time, so that nothing of a later line is taken early.
            for (char byte = 0; byte != '\n';) {
                if (ReceiveSome(client, &byte, 1) <= 0)
                    break;
                m_received += byte;
            }
            break;
        case Action::Pause:
            SleepMs(action.ms);
            break;
        case Action::Silence:
            drain();
            break;
        case Action::Reset: {
            // Lingering switched on with a time of 0 makes the close send a reset instead of an
            // orderly end. The return then skips the shutdown below, as the socket is already
            // gone.
            linger abort{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                       sizeof abort);
            CloseSock(client);
            return;
        }
        case Action::Hangup:
            break;
        }
        // The break inside the switch leaves only the switch; this one leaves the script, so that
        // a hangup ends in the same orderly close as a script that has run out.
        if (action.kind == Action::Hangup)
            break;
    }
    // Closing with unread data would reset the connection: shut down the sending
    // side, read the client until it closes, then close.
#ifdef _WIN32
    shutdown(client, SD_SEND);
#else
    shutdown(client, SHUT_WR);
#endif
    drain();
    CloseSock(client);
}

bool ResetReachesThePeer() {
    // Tries a reset once on a connection of its own and keeps the answer for later calls. Only a
    // failing recv counts: an orderly end would give 0, and silence for 2 seconds also means
    // false.
    static const bool reaches = [] {
        const Sock listener = Bound(1);
        if (listener == kNoSocket)
            return false;
        const sockaddr_in address = Loopback(PortOf(listener));
        const Sock client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        bool failed = false;
        if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const Sock server = accept(listener, nullptr, nullptr);
            linger abort{1, 0};
            setsockopt(server, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                       sizeof abort);
            CloseSock(server);
            char byte = 0;
            failed = Ready(client, false, 2000) && recv(client, &byte, 1, 0) < 0;
        }
        CloseSock(client);
        CloseSock(listener);
        return failed;
    }();
    return reaches;
}

RefusingPort::RefusingPort() {
    // Bound but not listening, so connections are refused, while holding the socket keeps others
    // from taking the port.
    const Sock s = Bound(-1);
    m_socket = FromSock(s);
    if (s != kNoSocket)
        m_port = PortOf(s);
}

RefusingPort::~RefusingPort() {
    if (m_socket != -1)
        CloseSock(ToSock(m_socket));
}

StalledPort::StalledPort() {
    const Sock listener = Bound(0);
    m_listener = FromSock(listener);
    if (listener == kNoSocket)
        return;
    m_port = PortOf(listener);
    const sockaddr_in address = Loopback(m_port);
    // Fill the backlog with connections nobody accepts; once an attempt stays
    // unanswered, later ones will too.
    for (int i = 0; i < 8 && !m_works; ++i) {
        const Sock filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (filler == kNoSocket)
            return;
        m_fillers.push_back(FromSock(filler));
        // Must come before connect, which would otherwise block on the very attempt that is meant
        // to stay unanswered.
        SetNonBlocking(filler);
        connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // A filler that is answered becomes writable and the loop adds another; the first one
        // still waiting after 300 ms sets m_works. If all 8 are answered, it stays false.
        m_works = !Ready(filler, true, 300);
    }
}

StalledPort::~StalledPort() {
    for (std::intptr_t filler : m_fillers)
        CloseSock(ToSock(filler));
    if (m_listener != -1)
        CloseSock(ToSock(m_listener));
}

#ifdef _WIN32
// Stopping the socket library makes every socket() fail; it is started again after.
SocketsExhausted::SocketsExhausted() {
    // Each successful cleanup undoes one startup, and the count is kept so that the destructor can
    // repeat as many. StartSockets would not do it, since its static has already run.
    while (WSACleanup() == 0)
        ++m_undone;
}

SocketsExhausted::~SocketsExhausted() {
    WSADATA data{};
    for (int i = 0; i < m_undone; ++i)
        WSAStartup(MAKEWORD(1, 1), &data);
}
#else
// Lowering the limit of open files to the lowest free descriptor makes every new
// descriptor fail.
SocketsExhausted::SocketsExhausted() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    m_undone = static_cast<long long>(limit.rlim_cur);
    // open returns the lowest free number. If that is 7, a limit of 7 allows only 0 to 6, which
    // are all taken; closing one of those meanwhile would make room again.
    const int lowestFree = open("/dev/null", O_RDONLY);
    close(lowestFree);
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &limit);
}

SocketsExhausted::~SocketsExhausted() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit was lowered, so it can be raised again without special rights.
    limit.rlim_cur = static_cast<rlim_t>(m_undone);
    setrlimit(RLIMIT_NOFILE, &limit);
}
#endif

} // namespace pop3test
