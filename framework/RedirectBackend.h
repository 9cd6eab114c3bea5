// What a backend adds to the socket concern's raw calls for a listening socket.
#pragma once

#include "framework/SocketBackend.h"

namespace afx::raw {

// Starts listening on a socket from Open; its port in host order, 0 on failure.
std::uint16_t Listen(Handle socket);
// A waiting connection, non-blocking; kWouldBlock when none waits, kInvalid on
// failure.
Handle Accept(Handle listener);
// The charset of the system's 8-bit text, as a page's Content-Type names it.
extern const char kPageCharset[];

} // namespace afx::raw
