// What a backend gives CSocket: the system's socket calls, each one non-blocking or
// bounded by a deadline (framework/<backend>/Socket.cpp), and a TLS session carried
// over the shared send and receive loops (framework/<backend>/Socket_Tls.cpp).
// CSocket's own logic is written once over these, in framework/Socket.cpp.
#pragma once

#include "framework/Socket.h"

#include <cstdint>
#include <optional>
#include <string>

namespace afx {

using Clock = CSocket::Clock;

namespace raw {

using Handle = std::intptr_t; // a socket as CSocket holds it
constexpr Handle kInvalid = -1;
constexpr int kFailed = -1;
constexpr int kWouldBlock = -2; // a call that cannot go on before the socket is ready

enum class Event { Read, Write, Connect };

// Starts the system's socket library; true once it runs.
bool Startup();
// A non-blocking IPv4 TCP socket bound to `local` (network order) and `port`, or
// kInvalid.
Handle Open(std::uint32_t local, std::uint16_t port);
void Close(Handle socket);
// A dotted IPv4 address in the forms the system reads, in network order.
bool ParseIPv4(const char* text, std::uint32_t& address);
// The first IPv4 address of a name. Blocks as long as the system's lookup does.
std::optional<std::uint32_t> LookupIPv4(const std::string& host);
// 1 connected, 0 under way (wait for Event::Connect, then ask Connected), kFailed.
int StartConnect(Handle socket, std::uint32_t address, std::uint16_t port);
// How a connection under way ended. A peer that accepted and reset before this
// was asked was reached: its reset belongs to the first receive, not to the connect.
enum class ConnectResult { Connected, ResetByPeer, Failed };
ConnectResult Connected(Handle socket);
// 1 when the socket is ready for `event` (or has an error to report), 0 at the
// deadline, kFailed when the wait itself fails.
int WaitFor(Handle socket, Event event, Clock::time_point deadline);
// One system call: 1..count bytes, 0 (receive: orderly close), kWouldBlock or
// kFailed. Interrupted calls are repeated inside.
int SendOnce(Handle socket, const void* bytes, int count, int flags);
int ReceiveOnce(Handle socket, void* bytes, int count, int flags);

// The loops over these, shared by CSocket and the TLS layers (framework/Socket.cpp).
// Every byte, or kFailed (also at the deadline).
int SendAll(Handle socket, const void* bytes, int count, int flags, Clock::time_point deadline);
// 1..count bytes of one receive, 0 on orderly close, kFailed on error or once the
// deadline has passed, even while bytes keep coming.
int ReceiveSome(Handle socket, void* bytes, int count, int flags, Clock::time_point deadline);

} // namespace raw

// The handshake over the connected socket, every wait bounded by the deadline that
// the socket holds (it moves with each step); null when it or the check of the
// server's certificate fails, with the reason in `failure`.
TlsSession* TlsConnect(raw::Handle socket, const char* serverName,
                       const Clock::time_point& deadline, TlsFailure& failure);
// As CSocket::Send and Receive, in TLS records.
int TlsSend(TlsSession& session, const void* bytes, int count);
int TlsReceive(TlsSession& session, void* bytes, int count);
// Sends the close_notify alert if the session is still sound, and frees it.
void TlsClose(TlsSession* session);

} // namespace afx
