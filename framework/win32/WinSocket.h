// Inside the Winsock CSocket: the raw socket operations of Socket.cpp, which its TLS
// layer (Socket_Tls.cpp, SChannel) carries its records over, and that layer itself.
// Sockets are passed as CSocket holds them, so this header needs no <winsock2.h>.
#pragma once

#include "framework/Socket.h"

#include <cstdint>

namespace afx {

using Clock = CSocket::Clock;

namespace winsock {

// Every byte, or -1 (also at the deadline).
int SendAll(std::intptr_t socket, const void* bytes, int count, int flags,
            Clock::time_point deadline);
// 1..count bytes of one receive, 0 on orderly close, -1 on error or at the deadline.
int ReceiveSome(std::intptr_t socket, void* bytes, int count, int flags,
                Clock::time_point deadline);

} // namespace winsock

// The handshake over the connected socket, every wait bounded by the deadline that
// the socket holds (it moves with each step); null when it or the check of the
// server's certificate fails.
TlsSession* TlsConnect(std::intptr_t socket, const char* serverName,
                       const Clock::time_point& deadline);
// As CSocket::Send and Receive, in TLS records.
int TlsSend(TlsSession& session, const void* bytes, int count);
int TlsReceive(TlsSession& session, void* bytes, int count);
// Sends the close_notify alert if the session is still sound, and frees it.
void TlsClose(TlsSession* session);

} // namespace afx
