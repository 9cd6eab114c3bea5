// CSocket over the backend's raw calls (framework/SocketBackend.h). The socket is
// non-blocking inside; each operation waits until the step's deadline at the
// latest, so no call outlives its step. Once StartTls succeeded, Send and Receive
// go through the backend's TLS layer. Abort reaches the waits through the signal
// that each call sets for its thread (raw::AbortScope).
#include "framework/Socket.h"
#include "framework/BoundedCall.h"
#include "framework/SocketBackend.h"

#include <string>

namespace afx {
namespace raw {

namespace {
thread_local const AbortSignal* t_abort = nullptr;
} // namespace

AbortScope::AbortScope(const AbortSignal& signal) : m_previous(t_abort) {
    t_abort = &signal;
}

AbortScope::~AbortScope() {
    t_abort = m_previous;
}

const AbortSignal* CurrentAbort() {
    return t_abort;
}

bool Aborted() {
    return t_abort && t_abort->raised && t_abort->raised->load();
}

int SendAll(Handle socket, const void* bytes, int count, int flags, Clock::time_point deadline) {
    const char* next = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < count && !Aborted()) {
        const int n = SendOnce(socket, next + sent, count - sent, flags);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n == kWouldBlock && WaitFor(socket, Event::Write, deadline) > 0)
            continue;
        return kFailed;
    }
    return sent == count ? count : kFailed;
}

int ReceiveSome(Handle socket, void* bytes, int count, int flags, Clock::time_point deadline) {
    // Checked before every receive, not only when one would block: a peer that
    // streams without pause must not stretch the step either.
    while (Clock::now() < deadline && !Aborted()) {
        const int n = ReceiveOnce(socket, bytes, count, flags);
        if (n != kWouldBlock)
            return n;
        if (WaitFor(socket, Event::Read, deadline) <= 0)
            break;
    }
    return kFailed;
}

} // namespace raw

namespace {

// Lives as long as the process: the lookups' workers may outlive every socket.
SharedCalls<raw::Lookup>& Lookups() {
    static auto* lookups = new SharedCalls<raw::Lookup>;
    return *lookups;
}

// The system's lookup cannot be given a time limit, so it runs on a worker thread
// that is abandoned at the deadline or on Abort; the next Connect to the same name
// waits for that worker rather than starting another.
ConnectFailure ResolveIPv4(const char* host, std::uint32_t& address, Clock::time_point deadline,
                           const std::atomic<bool>& aborted) {
    if (raw::ParseIPv4(host, address))
        return ConnectFailure::None;
    const std::string name(host);
    const auto found = Lookups().Call(
        name, [name] { return raw::LookupIPv4(name); }, deadline, [&] { return aborted.load(); });
    if (aborted)
        return ConnectFailure::Aborted;
    if (!found)
        return ConnectFailure::NameNotFound; // no answer by the deadline
    address = found->address;
    return found->failure;
}

} // namespace

BOOL AfxSocketInit() {
    return raw::Startup() ? TRUE : FALSE;
}

CSocket::~CSocket() {
    Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, long /*lEvent*/,
                     LPCTSTR lpszSocketAddress) {
    if (IsOpen() || nSocketType != SOCK_STREAM)
        return FALSE;
    std::uint32_t local = 0; // INADDR_ANY
    if (lpszSocketAddress && !raw::ParseIPv4(lpszSocketAddress, local))
        return FALSE;
    const raw::Handle socket = raw::Open(local, static_cast<std::uint16_t>(nSocketPort));
    if (socket == raw::kInvalid)
        return FALSE;
    {
        const std::lock_guard lock(m_abortLock);
        m_hWaker = raw::OpenWaker();
        m_bAborted = false;
    }
    m_hSocket = socket;
    m_connectFailure = ConnectFailure::None;
    m_pfnStartTls = &CSocket::BeginTls;
    StartDeadline();
    return TRUE;
}

void CSocket::Abort() {
    {
        const std::lock_guard lock(m_abortLock);
        m_bAborted = true;
        if (m_hWaker != kInvalid)
            raw::Wake(m_hWaker);
    }
    Lookups().Wake();
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    m_connectFailure = Attempt(lpszHostAddress, nHostPort);
    if (Aborted())
        m_connectFailure = ConnectFailure::Aborted;
    return m_connectFailure == ConnectFailure::None ? TRUE : FALSE;
}

ConnectFailure CSocket::Attempt(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!IsOpen() || !lpszHostAddress)
        return ConnectFailure::Failed;
    const raw::AbortSignal signal{&m_bAborted, m_hWaker};
    const raw::AbortScope scope(signal);
    std::uint32_t address = 0;
    const ConnectFailure lookup = ResolveIPv4(lpszHostAddress, address, m_deadline, m_bAborted);
    if (lookup != ConnectFailure::None)
        return lookup;
    ConnectFailure failure = ConnectFailure::Failed;
    const int started =
        raw::StartConnect(m_hSocket, address, static_cast<std::uint16_t>(nHostPort), failure);
    if (started != 0)
        return started > 0 ? ConnectFailure::None : failure;
    const int ready = raw::WaitFor(m_hSocket, raw::Event::Connect, m_deadline);
    if (ready == 0)
        return ConnectFailure::TimedOut;
    if (ready < 0)
        return ConnectFailure::Failed;
    switch (raw::Connected(m_hSocket, failure)) {
    case raw::ConnectResult::Connected:
        return ConnectFailure::None;
    case raw::ConnectResult::ResetByPeer:
        m_bResetByPeer = true;
        return ConnectFailure::None;
    case raw::ConnectResult::Failed:
        break;
    }
    return failure;
}

BOOL CSocket::BeginTls(CSocket& socket, LPCTSTR lpszServerName) {
    socket.m_tlsFailure = TlsFailure::HandshakeFailed;
    if (socket.IsOpen() && !socket.m_pTls && lpszServerName && !socket.Aborted()) {
        const raw::AbortSignal signal{&socket.m_bAborted, socket.m_hWaker};
        const raw::AbortScope scope(signal);
        socket.m_pTls =
            TlsConnect(socket.m_hSocket, lpszServerName, socket.m_deadline, socket.m_tlsFailure);
    }
    if (socket.m_pTls && socket.Aborted()) {
        // Finished just as the abort came: the session is dropped all the same.
        TlsClose(socket.m_pTls);
        socket.m_pTls = nullptr;
    }
    if (socket.m_pTls)
        return TRUE;
    socket.Close();
    return FALSE;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || m_bResetByPeer || Aborted())
        return SOCKET_ERROR;
    const raw::AbortSignal signal{&m_bAborted, m_hWaker};
    const raw::AbortScope scope(signal);
    const int n = m_pTls ? TlsSend(*m_pTls, lpBuf, nBufLen)
                         : raw::SendAll(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
    return Aborted() ? SOCKET_ERROR : n;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || m_bResetByPeer || Aborted())
        return SOCKET_ERROR;
    // The TLS layer may hold decrypted bytes that need no receive of the socket:
    // the step ends at its deadline all the same.
    if (Clock::now() >= m_deadline)
        return SOCKET_ERROR;
    const raw::AbortSignal signal{&m_bAborted, m_hWaker};
    const raw::AbortScope scope(signal);
    // An orderly close seen after the abort is not reported as one.
    const int n = m_pTls ? TlsReceive(*m_pTls, lpBuf, nBufLen)
                         : raw::ReceiveSome(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
    return Aborted() ? SOCKET_ERROR : n;
}

void CSocket::Close() {
    if (!IsOpen())
        return;
    {
        // After an abort no close_notify is sent: nothing may wait on the peer.
        const raw::AbortSignal signal{&m_bAborted, m_hWaker};
        const raw::AbortScope scope(signal);
        TlsClose(m_pTls);
        m_pTls = nullptr;
    }
    raw::Close(m_hSocket);
    m_hSocket = kInvalid;
    m_bResetByPeer = false;
    const std::lock_guard lock(m_abortLock);
    raw::CloseWaker(m_hWaker);
    m_hWaker = kInvalid;
}

} // namespace afx
