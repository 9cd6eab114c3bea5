// What a backend gives CSocket: the system's socket calls, each one non-blocking or
// bounded by a deadline (framework/<backend>/Socket.cpp), and a TLS session carried
// over the shared send and receive loops (framework/<backend>/Socket_Tls.cpp).
// CSocket's own logic is written once over these, in framework/Socket.cpp.
#pragma once

#include "framework/Socket.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace afx {

using Clock = CSocket::Clock;

namespace raw {

using Handle = std::intptr_t; // a socket as CSocket holds it
constexpr Handle kInvalid = -1;
constexpr int kFailed = -1;
constexpr int kWouldBlock = -2; // a call that cannot go on before the socket is ready

enum class Event { Read, Write, Connect };

// What ends the waits of one socket's call at once, from another thread: the flag
// that CSocket::Abort raises, and the backend's wake-up handle that it signals. It
// is set for the calling thread for the length of each call, so that the waits of
// the TLS layers, which are handed the socket's handle alone, end as well.
struct AbortSignal {
    const std::atomic<bool>* raised = nullptr;
    Handle waker = kInvalid;
};
class AbortScope {
public:
    explicit AbortScope(const AbortSignal& signal);
    ~AbortScope();
    AbortScope(const AbortScope&) = delete;
    AbortScope& operator=(const AbortScope&) = delete;

private:
    const AbortSignal* m_previous;
};
// How often a wait with no wake-up handle looks at the abort flag: well within the
// 100 ms that an abort may take, with room for a loaded machine.
constexpr int kAbortLookMs = 20;
// The signal of the call that runs on this thread; null outside a call.
const AbortSignal* CurrentAbort();
// True when the call that runs on this thread was aborted.
bool Aborted();

// Starts the system's socket library; true once it runs.
bool Startup();
// A non-blocking IPv4 TCP socket bound to `local` (network order) and `port`, or
// kInvalid.
Handle Open(std::uint32_t local, std::uint16_t port);
void Close(Handle socket);
// A handle whose signal ends WaitFor at once (Linux: an eventfd), or kInvalid where
// WaitFor looks at the abort flag every few milliseconds instead (Winsock's select
// waits on sockets alone). Wake may come from any thread; it stays signalled.
Handle OpenWaker();
void Wake(Handle waker);
void CloseWaker(Handle waker);
// A dotted IPv4 address, strictly four decimal parts (inet_pton), in network order.
bool ParseIPv4(const char* text, std::uint32_t& address);
// The answer of a name lookup: the first IPv4 address, or why there is none.
struct Lookup {
    std::uint32_t address = 0;
    ConnectFailure failure = ConnectFailure::None;
};
// Blocks as long as the system's lookup does.
Lookup LookupIPv4(const std::string& host);
// 1 connected, 0 under way (wait for Event::Connect, then ask Connected), kFailed
// with the reason in `failure`.
int StartConnect(Handle socket, std::uint32_t address, std::uint16_t port, ConnectFailure& failure);
// How a connection under way ended. A peer that accepted and reset before this
// was asked was reached: its reset belongs to the first receive, not to the connect.
enum class ConnectResult { Connected, ResetByPeer, Failed };
// Failed comes with the reason in `failure`.
ConnectResult Connected(Handle socket, ConnectFailure& failure);
// 1 when the socket is ready for `event` (or has an error to report), 0 at the
// deadline, kFailed when the wait itself fails or the call was aborted (Aborted()).
int WaitFor(Handle socket, Event event, Clock::time_point deadline);
// One system call: 1..count bytes, 0 (receive: orderly close), kWouldBlock or
// kFailed. Interrupted calls are repeated inside.
int SendOnce(Handle socket, const void* bytes, int count, int flags);
int ReceiveOnce(Handle socket, void* bytes, int count, int flags);

// The loops over these, shared by CSocket and the TLS layers (framework/Socket.cpp).
// Every byte, or kFailed (also at the deadline and once aborted).
int SendAll(Handle socket, const void* bytes, int count, int flags, Clock::time_point deadline);
// 1..count bytes of one receive, 0 on orderly close, kFailed on error or once the
// deadline has passed or the call was aborted, even while bytes keep coming.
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
