// What a backend adds to the socket concern's raw calls for a listening socket.
#pragma once

#include "framework/SocketBackend.h"

namespace afx::raw {

// A non-blocking socket bound to `local` (network order) at a free port, that no
// other program may bind as well (Windows: exclusive use), or kInvalid.
Handle OpenListener(std::uint32_t local);
// Starts listening on it; its port in host order, 0 on failure.
std::uint16_t Listen(Handle socket);
// A waiting connection, non-blocking; kWouldBlock when none waits, kInvalid on
// failure.
Handle Accept(Handle listener);
// The charset of the system's 8-bit text, as a page's Content-Type names it.
extern const char kPageCharset[];

} // namespace afx::raw
