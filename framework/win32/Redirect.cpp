/*
 * Runs a non-blocking TCP listener on one local IPv4 address. OpenListener binds it, Listen then
 * opens it to connections and tells its port, and Accept polls for one connection at a time.
 * Winsock must have been started before.
 */
#include "framework/RedirectBackend.h"

#include "framework/win32/Win32.h"

#include <winsock2.h>

namespace afx::raw {

const char kPageCharset[] = "windows-1252";

Handle OpenListener(std::uint32_t local) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The address is taken in network byte order. The port stays 0, so the system picks a free
    // one, which Listen reads back.
    address.sin_addr.s_addr = local;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kInvalid;
    // Without it another program could bind the same port with SO_REUSEADDR and take
    // the browser's way back, code and all.
    BOOL exclusive = TRUE;
    u_long nonBlocking = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                     sizeof exclusive) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking) != 0) {
        ::closesocket(s);
        return kInvalid;
    }
    return static_cast<Handle>(s);
}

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
    // A reset means that a waiting client left before it was accepted; the listener still works,
    // so the caller may simply poll again.
    return error == WSAEWOULDBLOCK || error == WSAECONNRESET ? kWouldBlock : kInvalid;
}

} // namespace afx::raw
