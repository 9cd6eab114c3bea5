// One line of a POP3 server's reply, gathered from the socket as it arrives. What
// the line says (accepted or refused) is the client's verdict, not the reader's.
#pragma once

#include "framework/Socket.h"
#include "framework/String.h"

namespace mailcheck {

class CReplyLineReader {
public:
    // The longest line kept; of a longer one the rest is read and dropped.
    static constexpr int kMaxLine = 1024;

    // The next line: the bytes up to and with the LF that ends it (CR LF, or a bare
    // LF), over as many receives as it takes, each bounded by the socket's own
    // deadline. After an orderly close the line is whatever came (nothing: an empty
    // line). Of an over-long line the first kMaxLine bytes count, and its rest is
    // read up to its LF. The text ends before the first NUL byte. Bytes after the
    // LF begin the next line and wait here for the next call.
    // False, with line unchanged, when a receive fails.
    bool ReadLine(afx::CSocket& socket, afx::CString& line);

    // Forgets waiting bytes: a new connection begins with the server's first byte.
    void Clear() { m_nWaiting = 0; }

    // Where received bytes land (the receives never write outside it).
    const char* Area() const { return m_area; }
    static constexpr int AreaSize() { return kMaxLine; }

private:
    bool DropRestOfLine(afx::CSocket& socket);
    void KeepNextLine(int lineLength, int have);

    char m_area[kMaxLine];
    // Bytes at the start of m_area that arrived after the last line's LF.
    int m_nWaiting = 0;
};

} // namespace mailcheck
