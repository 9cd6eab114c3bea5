// Inside the POSIX CSocket: the raw socket operations of Socket.cpp, which its TLS
// layer (Socket_Tls.cpp, OpenSSL) carries its records over, and that layer itself.
#pragma once

#include "framework/Socket.h"

namespace afx {

using Clock = CSocket::Clock;

namespace posix {

// 1 when the socket is ready for `events` (or has an error to report), 0 at the
// deadline, -1 when poll() fails.
int WaitFor(int fd, short events, Clock::time_point deadline);
// Every byte, or -1 (also at the deadline).
int SendAll(int fd, const void* bytes, int count, int flags, Clock::time_point deadline);
// 1..count bytes of one receive, 0 on orderly close, -1 on error or at the deadline.
int ReceiveSome(int fd, void* bytes, int count, int flags, Clock::time_point deadline);

} // namespace posix

// The handshake over the connected socket fd, every wait bounded by the deadline
// that the socket holds (it moves with each step); null when it or the check of the
// server's certificate fails.
TlsSession* TlsConnect(int fd, const char* serverName, const Clock::time_point& deadline);
// As CSocket::Send and Receive, in TLS records.
int TlsSend(TlsSession& session, const void* bytes, int count);
int TlsReceive(TlsSession& session, void* bytes, int count);
// Sends the close_notify alert if the session is still sound, and frees it.
void TlsClose(TlsSession* session);

} // namespace afx
