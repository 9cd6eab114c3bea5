// The client as the tests see it: its state in view (the last reply, the socket,
// the login), a shorter step for the timeout cases, and its aim at a scripted
// server. The client names Pop3ClientTestAccess its friend; nothing else reaches
// its members.
#pragma once

#include "mailcheck/Pop3Client.h"
#include "mailcheck/ReplyLineReader.h"
#include "tests/pop3/ScriptedServer.h"

#include <cstddef>
#include <string>

namespace mailcheck {

struct Pop3ClientTestAccess : CPop3Client {
    std::string Response() const { return std::string(m_strResponse.View()); }
    bool SocketOpen() const { return m_socket.IsOpen() != 0; }
    bool LoggedIn() const { return m_bLoggedIn != 0; }
    bool Secure() const { return m_socket.IsSecure() != 0; }
    void SetStepTimeout(int ms) { m_socket.SetTimeout(ms); }
    // The reply reader's buffer, which a password may pass through.
    const void* ReaderArea() const { return m_reader.Area(); }
    static std::size_t ReaderAreaSize() { return CReplyLineReader::AreaSize(); }
};

} // namespace mailcheck

// The client aimed at a scripted server on loopback, as user "u" with password "p",
// which it then sends to log in as kLoginBytes.
inline void Aim(mailcheck::CPop3Client& client, const pop3test::ScriptedServer& server) {
    client.SetServer("127.0.0.1", server.Port());
    client.SetCredentials("u", "p");
}
inline const std::string kLoginBytes = "USER u\r\nPASS p\r\n";
