#include "framework/RedirectBackend.h"

#include "framework/win32/Win32.h"

#include <winsock2.h>

namespace afx::raw {

const char kPageCharset[] = "windows-1252";

std::uint16_t Listen(Handle socket) {
    const auto s = static_cast<SOCKET>(socket);
    sockaddr_in address{};
    int length = sizeof address;
    if (::listen(s, 8) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ::ntohs(address.sin_port);
}

Handle Accept(Handle listener) {
    // Winsock passes the listener's non-blocking mode on.
    const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    if (s != INVALID_SOCKET)
        return static_cast<Handle>(s);
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAECONNRESET ? kWouldBlock : kInvalid;
}

} // namespace afx::raw
