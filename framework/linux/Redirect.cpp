#include "framework/RedirectBackend.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace afx::raw {

const char kPageCharset[] = "utf-8";

Handle OpenListener(std::uint32_t local) {
    // Another user cannot share a bound port here; Open is the same socket.
    return Open(local, 0);
}

std::uint16_t Listen(Handle socket) {
    const int fd = static_cast<int>(socket);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

Handle Accept(Handle listener) {
    // accept() would not pass on the listener's O_NONBLOCK.
    const int fd =
        ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0)
        return fd;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED
               ? kWouldBlock
               : kInvalid;
}

} // namespace afx::raw
