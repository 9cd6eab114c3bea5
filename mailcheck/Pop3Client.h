// The smallest part of POP3 that tells how many messages wait in one mailbox.
#pragma once

#include "framework/Socket.h"
#include "framework/String.h"

using namespace afx;

class CPop3Client {
public:
    // The protocol step whose reply is read; selects the failure text of an "-ERR".
    enum PopStep {
        STEP_GREETING = 0,
        STEP_USER = 1,
        STEP_PASS = 2,
        STEP_STAT = 3,
        STEP_RETR = 4,
        STEP_DELE = 5,
        STEP_QUIT = 6,
    };

    CPop3Client();
    virtual ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    void SetServer(LPCTSTR lpszHost, int nPort);
    void SetCredentials(LPCTSTR lpszUser, LPCTSTR lpszPassword);
    CString GetServer() const { return m_strServer; }
    int GetPort() const { return m_nPort; }
    CString GetUser() const { return m_strUser; }
    CString GetPassword() const { return m_strPassword; }
    CString GetError() const { return m_strError; }

    // Logs in. The server text may also choose the port and POP3 over TLS
    // (ServerAddress.h); a plain host name connects as it always did.
    BOOL Connect();
    int Stat();
    BOOL Quit();

protected:
    // One reply, gathered up to its line end; false (with the failure text) on a
    // receive failure or a reply that begins with "-ERR".
    BOOL ReadResponse(PopStep step);

    CString m_strError;
    CString m_strResponse;
    BOOL m_bLoggedIn = FALSE;
    int m_nPort = 0;
    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
    CSocket m_socket;
    char m_recvBuffer[1024];
    // Bytes at the start of m_recvBuffer that arrived after the last reply's line
    // end: the beginning of the next reply.
    int m_nBuffered = 0;

private:
    BOOL SendCommand(const CString& line, PopStep step);
    BOOL SendAccountCommand(const char* command, const CString& value, PopStep step);
    static const char* FindLineEnd(const char* bytes, int count);
    void KeepNextReply(int lineLength, int have);
    void CloseSocket();
};
