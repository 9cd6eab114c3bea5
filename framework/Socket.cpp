// CSocket over the backend's raw calls (framework/SocketBackend.h). The socket is
// non-blocking inside; each operation waits until the step's deadline at the
// latest, so no call outlives its step. Once StartTls succeeded, Send and Receive
// go through the backend's TLS layer.
#include "framework/Socket.h"
#include "framework/BoundedCall.h"
#include "framework/SocketBackend.h"

namespace afx {
namespace raw {

int SendAll(Handle socket, const void* bytes, int count, int flags, Clock::time_point deadline) {
    const char* next = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < count) {
        const int n = SendOnce(socket, next + sent, count - sent, flags);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n == kWouldBlock && WaitFor(socket, Event::Write, deadline) > 0)
            continue;
        return kFailed;
    }
    return count;
}

int ReceiveSome(Handle socket, void* bytes, int count, int flags, Clock::time_point deadline) {
    // Checked before every receive, not only when one would block: a peer that
    // streams without pause must not stretch the step either.
    while (Clock::now() < deadline) {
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

// The system's lookup cannot be given a time limit, so it runs on a worker thread
// that is abandoned at the deadline.
bool ResolveIPv4(const char* host, std::uint32_t& address, Clock::time_point deadline) {
    if (raw::ParseIPv4(host, address))
        return true;
    const auto found = CallWithin<std::uint32_t>(
        [name = std::string(host)] { return raw::LookupIPv4(name); }, deadline);
    if (!found)
        return false;
    address = *found;
    return true;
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
    m_hSocket = socket;
    m_pfnStartTls = &CSocket::BeginTls;
    StartDeadline();
    return TRUE;
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!IsOpen() || !lpszHostAddress)
        return FALSE;
    std::uint32_t address = 0;
    if (!ResolveIPv4(lpszHostAddress, address, m_deadline))
        return FALSE;
    const int started =
        raw::StartConnect(m_hSocket, address, static_cast<std::uint16_t>(nHostPort));
    if (started != 0)
        return started > 0 ? TRUE : FALSE;
    if (raw::WaitFor(m_hSocket, raw::Event::Connect, m_deadline) <= 0)
        return FALSE;
    switch (raw::Connected(m_hSocket)) {
    case raw::ConnectResult::Connected:
        return TRUE;
    case raw::ConnectResult::ResetByPeer:
        m_bResetByPeer = true;
        return TRUE;
    case raw::ConnectResult::Failed:
        break;
    }
    return FALSE;
}

BOOL CSocket::BeginTls(CSocket& socket, LPCTSTR lpszServerName) {
    socket.m_tlsFailure = TlsFailure::HandshakeFailed;
    if (socket.IsOpen() && !socket.m_pTls && lpszServerName)
        socket.m_pTls =
            TlsConnect(socket.m_hSocket, lpszServerName, socket.m_deadline, socket.m_tlsFailure);
    if (socket.m_pTls)
        return TRUE;
    socket.Close();
    return FALSE;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || m_bResetByPeer)
        return SOCKET_ERROR;
    if (m_pTls)
        return TlsSend(*m_pTls, lpBuf, nBufLen);
    return raw::SendAll(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || m_bResetByPeer)
        return SOCKET_ERROR;
    // The TLS layer may hold decrypted bytes that need no receive of the socket:
    // the step ends at its deadline all the same.
    if (Clock::now() >= m_deadline)
        return SOCKET_ERROR;
    if (m_pTls)
        return TlsReceive(*m_pTls, lpBuf, nBufLen);
    return raw::ReceiveSome(m_hSocket, lpBuf, nBufLen, nFlags, m_deadline);
}

void CSocket::Close() {
    if (!IsOpen())
        return;
    TlsClose(m_pTls);
    m_pTls = nullptr;
    raw::Close(m_hSocket);
    m_hSocket = kInvalid;
    m_bResetByPeer = false;
}

} // namespace afx
