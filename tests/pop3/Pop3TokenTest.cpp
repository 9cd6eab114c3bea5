// CPop3Client's sign-in with an access token, against scripted servers: what
// providers do that Dovecot does not show. A token goes only over TLS, so each
// scripted server sits behind the TLS relay of tests/fixtures/with-tls-peers.sh,
// whose authority this run trusts (TrustedRoot.h under Wine).
#include "mailcheck/Base64.h"
#include "mailcheck/Pop3Client.h"

#include "tests/pop3/DovecotMailbox.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace afx;
using namespace pop3test;

namespace {

// The relay carries the next connection to server.
std::string ThroughRelay(const ScriptedServer& server) {
    // The temporary stream is flushed and closed at the end of this statement, so the target port
    // is in the file before the caller gets an address to connect to. Truncation matters because
    // successive servers have ports of different lengths: digits left from a longer one would make
    // a wrong number.
    std::ofstream(FixturePath("MOBRIK_PEER_RELAY_TARGET"), std::ios::trunc) << server.Port();
    // The client is pointed at the relay's port, not the scripted server's. Connecting to the
    // server directly would meet no TLS, and the handshake would fail before any scripted line.
    const std::string port = Env("MOBRIK_PEER_RELAY_PORT");
    EXPECT_FALSE(port.empty()) << "run under tests/fixtures/with-tls-peers.sh";
    return "pop3s://127.0.0.1:" + port;
}

std::string Base64(const std::string& bytes) {
    // The explicit std::string copies the characters while the encoder's temporary result still
    // lives; a view returned from here would dangle.
    return std::string(mailcheck::Base64Encode(bytes).View());
}

// Builds the expected token line from its parts, so a case compares the client's bytes with an
// independent encoding. The \x01 separators are literals apart from "auth" because a hex escape
// takes every hex digit that follows: "\x01auth" would begin with the single byte 0x1a and lose
// the "a".
std::string Xoauth2Line(const std::string& user, const std::string& token) {
    return Base64("user=" + user + "\x01" + "auth=Bearer " + token + "\x01\x01") + "\r\n";
}

// Put in front of every script here, so a case lists only what happens after the server has
// greeted.
const Script kGreeting = {Say("+OK ready\r\n")};
// Offers both token mechanisms on purpose. The cases that use it expect AUTH XOAUTH2, which fixes
// the client's choice when it could take either; OAUTHBEARER is expected only where it is offered
// alone.
const std::string kCapaXoauth2 = "+OK\r\nUSER\r\nSASL PLAIN XOAUTH2 OAUTHBEARER\r\n.\r\n";
const std::string kToken = "ya29.a0AfB_byC-token";

// One sign-in: what the server plays, and what the client must report and send. The script and the
// sent bytes have to agree: a Hear() stands for each client line that gets an answer, so a case
// that signs in has four, for CAPA, AUTH, the token and QUIT.
struct TokenCase {
    const char* name;
    std::string user;
    std::string token;
    Script script; // after the greeting
    mailcheck::Pop3Failure failure;
    std::string status; // GetSignInStatus()
    std::string sent;   // every byte of the client, QUIT included
};

TEST(Pop3Token, SignsInWithTheTokenOnALineOfItsOwn) {
    // Large tenants' tokens run past 4 KB; this one is 8 KB, 11 KB in base64.
    std::string longToken = "eyJ0eXAiOiJKV1QiLCJub25jZSI6";
    // The resize pads to 8192 bytes in all, prefix included. With the user and the framing that
    // makes 8225 bytes to encode, or 10968 base64 characters, all of which must arrive as one line
    // ended by a single CRLF.
    longToken.resize(8192, 'L');
    // Google's refusal: a "+" with base64 JSON, then "-ERR" to the client's empty line.
    const std::string googleChallenge =
        "+ " + Base64(R"({"status":"400","schemes":"Bearer","scope":"https://mail.google.com/"})") +
        "\r\n";
    // What the client has sent once the token is out. Cases append how the conversation ends:
    // "QUIT\r\n" after a sign-in, a lone "\r\n" as the answer to an error challenge, or nothing
    // when the server refuses or closes directly.
    const std::string xoauth2 = "CAPA\r\nAUTH XOAUTH2\r\n" + Xoauth2Line("u@example.org", kToken);
    // Failures fall into groups by how far the client got. With no usable mechanism it stops after
    // CAPA with NoTokenSignIn; a refusal at AUTH or at the token is TokenRefused; a lost
    // connection is SocketError. In the OAUTHBEARER case the user "a,b=c" becomes "a=2Cb=3Dc": the
    // comma and the equals sign are both escaped, since a bare comma would end the name field
    // early. A user with a control character is stopped before AUTH, as \x01 would let it forge a
    // field of its own.
    const std::vector<TokenCase> cases = {
        // Microsoft refuses "AUTH XOAUTH2 <token>": the token comes only after "+".
        {"two-line form",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(), Say("+OK User logged in\r\n"),
          Hear(), Say("+OK bye\r\n")},
         mailcheck::Pop3Failure::None,
         "",
         xoauth2 + "QUIT\r\n"},
        {"a bare + continues too",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+\r\n"), Hear(), Say("+OK\r\n"), Hear(),
          Say("+OK bye\r\n")},
         mailcheck::Pop3Failure::None,
         "",
         xoauth2 + "QUIT\r\n"},
        {"an 8 KB token",
         "u@example.org",
         longToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(), Say("+OK\r\n"), Hear(),
          Say("+OK bye\r\n")},
         mailcheck::Pop3Failure::None,
         "",
         "CAPA\r\nAUTH XOAUTH2\r\n" + Xoauth2Line("u@example.org", longToken) + "QUIT\r\n"},
        {"OAUTHBEARER where only that is offered, the user's comma escaped",
         "a,b=c",
         kToken,
         {Hear(), Say("+OK\r\nSASL OAUTHBEARER\r\n.\r\n"), Hear(), Say("+ \r\n"), Hear(),
          Say("+OK\r\n"), Hear(), Say("+OK bye\r\n")},
         mailcheck::Pop3Failure::None,
         "",
         "CAPA\r\nAUTH OAUTHBEARER\r\n" +
             Base64("n,a=a=2Cb=3Dc,\x01"
                    "auth=Bearer " +
                    kToken + "\x01\x01") +
             "\r\nQUIT\r\n"},
        {"Google's error challenge",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(), Say(googleChallenge), Hear(),
          Say("-ERR [AUTH] Invalid credentials\r\n")},
         mailcheck::Pop3Failure::TokenRefused,
         "400",
         xoauth2 + "\r\n"},
        {"a challenge that is no JSON",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(), Say("+ %%%\r\n"), Hear(),
          Say("-ERR\r\n")},
         mailcheck::Pop3Failure::TokenRefused,
         "",
         xoauth2 + "\r\n"},
        {"a status with more than a word shows none of it",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(),
          Say("+ " + Base64(R"({"status":"4 01\u0007"})") + "\r\n"), Hear(), Say("-ERR\r\n")},
         mailcheck::Pop3Failure::TokenRefused,
         "",
         xoauth2 + "\r\n"},
        {"-ERR to the token",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(),
          Say("-ERR Authentication failure: unknown user name or bad password.\r\n")},
         mailcheck::Pop3Failure::TokenRefused,
         "",
         xoauth2},
        {"-ERR to AUTH: no token sent",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("-ERR not now\r\n")},
         mailcheck::Pop3Failure::TokenRefused,
         "",
         "CAPA\r\nAUTH XOAUTH2\r\n"},
        {"no SASL offered",
         "u@example.org",
         kToken,
         {Hear(), Say("+OK\r\nUSER\r\nTOP\r\n.\r\n")},
         mailcheck::Pop3Failure::NoTokenSignIn,
         "",
         "CAPA\r\n"},
        {"only PLAIN offered",
         "u@example.org",
         kToken,
         {Hear(), Say("+OK\r\nSASL PLAIN\r\n.\r\n")},
         mailcheck::Pop3Failure::NoTokenSignIn,
         "",
         "CAPA\r\n"},
        {"no CAPA",
         "u@example.org",
         kToken,
         {Hear(), Say("-ERR unknown command\r\n")},
         mailcheck::Pop3Failure::NoTokenSignIn,
         "",
         "CAPA\r\n"},
        {"closed after the token",
         "u@example.org",
         kToken,
         {Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(), Hangup()},
         mailcheck::Pop3Failure::SocketError,
         "",
         xoauth2},
        {"a control character in the user: nothing of it sent",
         "u\x01"
         "auth=Bearer x",
         kToken,
         {Hear(), Say(kCapaXoauth2)},
         mailcheck::Pop3Failure::TokenRefused,
         "",
         "CAPA\r\n"},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and client are new for each case, so the received bytes and the failure belong to
        // this case alone.
        ScriptedServer server(kGreeting + c.script);
        mailcheck::CPop3Client client;
        // The relay must learn its target before Connect, which holds because ThroughRelay runs
        // while this argument is evaluated. The port inside the address has to win over the 110
        // passed beside it.
        client.SetServer(ThroughRelay(server).c_str(), 110);
        // A password is set beside the token so that a fallback would show: none of the expected
        // byte strings holds USER or PASS, not even where the server offers no token sign-in.
        client.SetCredentials(c.user.c_str(), "password");
        client.SetBearerToken(c.token.c_str());
        EXPECT_EQ(client.Connect(), c.failure == mailcheck::Pop3Failure::None ? TRUE : FALSE)
            << client.GetError().View();
        EXPECT_EQ(client.GetFailure(), c.failure);
        EXPECT_EQ(std::string(client.GetSignInStatus().View()), c.status);
        // Quit succeeds after a failed sign-in too, but then sends nothing. It has to run before
        // the comparison below, because the bytes of a successful case end with its QUIT line.
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_EQ(server.Received(), c.sent);
    }
}

TEST(Pop3Token, NeverOverAPlainConnection) {
    ScriptedServer server(kGreeting);
    // The port is given once inside the address and once only as the separate argument. Both forms
    // lead to the listening server, so a client that did connect would be noticed below.
    for (const std::string& field :
         {"127.0.0.1:" + std::to_string(server.Port()), std::string("127.0.0.1")}) {
        SCOPED_TRACE(field);
        mailcheck::CPop3Client client;
        client.SetServer(field.c_str(), server.Port());
        client.SetCredentials("u@example.org", "password");
        client.SetBearerToken(kToken.c_str());
        EXPECT_EQ(client.Connect(), FALSE);
        // The refusal has its own failure value, so it can be told from a server that turned the
        // token down.
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TokenNeedsTls);
    }
    EXPECT_FALSE(server.Accepted()) << "no connection at all";
}

TEST(Pop3Token, TheRefusalsTextCarriesTheStatus) {
    // The same exchange as an error challenge above: the fourth Hear() takes the client's empty
    // line, and only then does the final -ERR come.
    ScriptedServer server(kGreeting +
                          Script{Hear(), Say(kCapaXoauth2), Hear(), Say("+ \r\n"), Hear(),
                                 Say("+ " + Base64(R"({"status":"invalid_token"})") + "\r\n"),
                                 Hear(), Say("-ERR\r\n")});
    mailcheck::CPop3Client client;
    client.SetServer(ThroughRelay(server).c_str(), 110);
    // An empty password does not stop a token sign-in; the client still gets as far as the
    // server's refusal.
    client.SetCredentials("u", "");
    client.SetBearerToken(kToken.c_str());
    EXPECT_EQ(client.Connect(), FALSE);
    // Compares the whole text, line break included, so a change of wording or layout fails here.
    // The status shown is the word decoded from the challenge, not the server's raw line.
    EXPECT_EQ(std::string(client.GetError()),
              "The server refused the sign-in\nStatus: invalid_token");
}

} // namespace
