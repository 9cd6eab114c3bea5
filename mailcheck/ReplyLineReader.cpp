#include "mailcheck/ReplyLineReader.h"

#include <cstring>
#include <utility>

namespace mailcheck {

namespace {

const char* FindLineEnd(const char* bytes, int count) {
    return static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(count)));
}

} // namespace

bool CReplyLineReader::ReadLine(afx::CSocket& socket, afx::CString& line) {
    int have = m_nWaiting; // bytes of this line in the area
    m_nWaiting = 0;
    const char* lf = nullptr;
    bool closed = false;
    int scanned = 0;
    while (!(lf = FindLineEnd(m_area + scanned, have - scanned)) && have < kMaxLine && !closed) {
        scanned = have;
        const int received = socket.Receive(m_area + have, kMaxLine - have);
        if (received < 0)
            return false;
        closed = received == 0;
        have += received;
    }
    const int lineLength = lf ? static_cast<int>(lf - m_area) + 1 : have;

    const void* nul = std::memchr(m_area, '\0', static_cast<std::size_t>(lineLength));
    afx::CString text(m_area, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - m_area)
                                  : static_cast<std::size_t>(lineLength));
    if (lf)
        KeepNextLine(lineLength, have);
    else if (!closed && !DropRestOfLine(socket))
        return false;
    line = std::move(text);
    return true;
}

// The area is full and the line goes on: read up to its LF, keeping what follows it.
bool CReplyLineReader::DropRestOfLine(afx::CSocket& socket) {
    for (;;) {
        const int received = socket.Receive(m_area, kMaxLine);
        if (received < 0)
            return false;
        if (received == 0)
            return true;
        if (const char* lf = FindLineEnd(m_area, received)) {
            KeepNextLine(static_cast<int>(lf - m_area) + 1, received);
            return true;
        }
    }
}

// Moves the bytes between the line end and `have` to the start of the area.
void CReplyLineReader::KeepNextLine(int lineLength, int have) {
    m_nWaiting = have - lineLength;
    std::memmove(m_area, m_area + lineLength, static_cast<std::size_t>(m_nWaiting));
}

} // namespace mailcheck
