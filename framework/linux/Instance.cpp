// The one running copy on Linux. The claim is an flock() on <name>.lock, which the
// kernel drops with the process; its holder alone replaces and listens on the
// socket <name>.socket beside it, so a socket left by a crash is never in the way.
// A request is one byte, answered with one byte once it is posted; both ends check
// that the other is a process of this user (SO_PEERCRED).
#include "framework/Instance.h"
#include "framework/Wnd.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace afx {

namespace {

constexpr char kAcknowledged = 'k';
constexpr int kPollMs = 20;
// A process that connects and sends nothing is not waited for longer.
constexpr int kConnectionLifeMs = 2000;

using Clock = std::chrono::steady_clock;

// A folder only this user can enter: owned by the user, not a link, no access
// for group or others.
bool IsPrivateFolder(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

std::optional<std::string> RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return IsPrivateFolder(runtime) ? std::optional<std::string>(runtime) : std::nullopt;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/mobrik-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700); // one that exists already is checked as it is
    if (!IsPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

// Names are the application's; one with a slash would point elsewhere.
std::optional<std::string> PathOf(LPCTSTR name, const char* extension) {
    if (!name || !*name || std::strchr(name, '/'))
        return std::nullopt;
    const auto folder = RuntimeFolder();
    if (!folder)
        return std::nullopt;
    return *folder + '/' + name + extension;
}

std::optional<sockaddr_un> SocketAddress(LPCTSTR name) {
    const auto path = PathOf(name, ".socket");
    sockaddr_un address{};
    if (!path || path->size() >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    return address;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// The claim's descriptor, kept open (and so locked) until the process ends.
int g_claim = -1;

// Whether the lock can be taken now; if so, it is, on a descriptor of its own.
int TryLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? -1 : -2;
}

// One accepted connection: reads its request, posts it, answers, and goes.
class Connection : public QObject {
public:
    Connection(int fd, HWND hWnd, UINT message, QObject* parent)
        : QObject(parent), m_fd(fd), m_hWnd(hWnd), m_message(message),
          m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Read(); });
        QTimer::singleShot(kConnectionLifeMs, this, [this] { deleteLater(); });
    }
    ~Connection() override {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    void Read() {
        unsigned char request = 0;
        const ssize_t got = ::recv(m_fd, &request, 1, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        m_notifier.setEnabled(false);
        if (got == 1 && (request == INSTANCE_SHOW || request == INSTANCE_EXIT) &&
            PostMessage(m_hWnd, m_message, request, 0))
            ::send(m_fd, &kAcknowledged, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        deleteLater();
    }

    int m_fd;
    HWND m_hWnd;
    UINT m_message;
    QSocketNotifier m_notifier;
};

// Lives as long as the application object; the socket goes with it, while the
// claim is still held.
class Listener : public QObject {
public:
    Listener(int fd, const sockaddr_un& address, HWND hWnd, UINT message)
        : QObject(QCoreApplication::instance()), m_fd(fd), m_address(address), m_hWnd(hWnd),
          m_message(message), m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Accept(); });
    }
    ~Listener() override {
        m_notifier.setEnabled(false);
        ::close(m_fd);
        ::unlink(m_address.sun_path);
    }

private:
    void Accept() {
        for (;;) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (!SameUser(fd)) {
                ::close(fd);
                continue;
            }
            new Connection(fd, m_hWnd, m_message, this); // it deletes itself
        }
    }

    int m_fd;
    sockaddr_un m_address;
    HWND m_hWnd;
    UINT m_message;
    QSocketNotifier m_notifier;
};

// One try: the request taken by a listening copy of this user.
bool Deliver(const sockaddr_un& address, WPARAM request, Clock::time_point deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool taken = false;
    const auto byte = static_cast<unsigned char>(request);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        SameUser(fd) && ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
            if (polled < 0 && errno == EINTR)
                continue;
            char answer = 0;
            taken = polled == 1 && ::recv(fd, &answer, 1, 0) == 1 && answer == kAcknowledged;
            break;
        }
    }
    ::close(fd);
    return taken;
}

} // namespace

InstanceClaim ClaimInstance(LPCTSTR lpszName) {
    if (g_claim >= 0)
        return InstanceClaim::First;
    const auto path = PathOf(lpszName, ".lock");
    if (!path)
        return InstanceClaim::Unknown;
    const int fd = TryLock(*path);
    if (fd == -1)
        return InstanceClaim::Running;
    if (fd < 0)
        return InstanceClaim::Unknown;
    g_claim = fd;
    return InstanceClaim::First;
}

BOOL ListenForInstanceRequests(LPCTSTR lpszName, HWND hWnd, UINT message) {
    const auto address = SocketAddress(lpszName);
    if (g_claim < 0 || !address || !QCoreApplication::instance())
        return FALSE;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return FALSE;
    // Whatever is there is an earlier holder's: the claim says none runs.
    ::unlink(address->sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return FALSE;
    }
    new Listener(fd, *address, hWnd, message);
    return TRUE;
}

BOOL SendInstanceRequest(LPCTSTR lpszName, WPARAM request, DWORD timeoutMs) {
    if (request != INSTANCE_SHOW && request != INSTANCE_EXIT)
        return FALSE;
    const auto address = SocketAddress(lpszName);
    if (!address)
        return FALSE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Deliver(*address, request, deadline))
            return TRUE;
        if (Clock::now() >= deadline)
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

BOOL WaitForNoInstance(LPCTSTR lpszName, DWORD timeoutMs) {
    const auto path = PathOf(lpszName, ".lock");
    if (!path)
        return FALSE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int fd = TryLock(*path);
        if (fd >= 0) {
            ::close(fd);
            return TRUE;
        }
        if (fd == -2 || Clock::now() >= deadline)
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

} // namespace afx
