/*
 * Plays the peer of every CSocket from one shared SocketState, without any network. Create and
 * Connect succeed unless told otherwise, Send appends to one string, and Receive walks through the
 * scripted segments by a segment index and an offset within it. As that position is shared, two
 * sockets receiving at once would take bytes from each other.
 */
#include "tests/fakes/FakeSocket.h"

#include "tests/fakes/EventLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fake {

SocketState& Socket() {
    static SocketState state;
    return state;
}

void ResetSocket() {
    Socket() = SocketState{};
}

const ResetWithAll kResetSocket(&ResetSocket);

} // namespace fake

namespace afx {

BOOL AfxSocketInit() {
    return TRUE;
}

CSocket::~CSocket() {
    Close();
}

BOOL CSocket::Create(UINT /*nSocketPort*/, int nSocketType, long /*lEvent*/,
                     LPCTSTR /*lpszSocketAddress*/) {
    fake::SocketState& state = fake::Socket();
    if (IsOpen() || nSocketType != SOCK_STREAM || state.createFails)
        return FALSE;
    ++state.creates;
    m_hSocket = 1;
    // A socket aborted earlier becomes usable again only through a successful Create; Close leaves
    // the flag set.
    m_bAborted = false;
    StartDeadline();
    return TRUE;
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT /*nHostPort*/) {
    m_connectFailure = ConnectFailure::None;
    if (Aborted()) {
        m_connectFailure = ConnectFailure::Aborted;
        return FALSE;
    }
    if (!IsOpen() || !lpszHostAddress || fake::Socket().connectFails) {
        m_connectFailure = fake::Socket().connectFailure;
        return FALSE;
    }
    // Every connection hears the server from its beginning.
    fake::Socket().segment = 0;
    fake::Socket().offset = 0;
    return TRUE;
}

void CSocket::Abort() {
    m_bAborted = true;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int /*nFlags*/) {
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || Aborted())
        return SOCKET_ERROR;
    fake::Socket().sent.append(static_cast<const char*>(lpBuf), static_cast<std::size_t>(nBufLen));
    return nBufLen;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int /*nFlags*/) {
    fake::SocketState& state = fake::Socket();
    if (!IsOpen() || nBufLen < 0 || (!lpBuf && nBufLen > 0) || Aborted())
        return SOCKET_ERROR;
    ++state.receives;
    if (state.area) {
        // Checks the length asked for, not the bytes delivered: with an area of 1024 bytes, a
        // receive at 1000 may ask for 24, while 25 aborts even if one byte is left.
        const auto* begin = static_cast<const char*>(state.area);
        const auto* at = static_cast<const char*>(lpBuf);
        if (at < begin || at + nBufLen > begin + state.areaSize)
            std::abort();
    }
    // A loop, so that empty segments are skipped too; returning their 0 bytes would look like an
    // orderly close.
    while (state.segment < state.segments.size() &&
           state.offset == state.segments[state.segment].size()) {
        ++state.segment;
        state.offset = 0;
    }
    if (state.segment == state.segments.size())
        return state.endsInError ? SOCKET_ERROR : 0;
    const std::string& bytes = state.segments[state.segment];
    // With the segment "+OK\r\n" and a buffer of 3, the first receive gives 3 bytes and the next
    // the remaining 2.
    const std::size_t count =
        std::min(bytes.size() - state.offset, static_cast<std::size_t>(nBufLen));
    std::memcpy(lpBuf, bytes.data() + state.offset, count);
    state.offset += count;
    return static_cast<int>(count);
}

void CSocket::Close() {
    // The destructor closes as well, so this keeps an explicit Close from being counted twice.
    if (!IsOpen())
        return;
    ++fake::Socket().closes;
    m_hSocket = kInvalid;
}

} // namespace afx
