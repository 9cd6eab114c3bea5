// CPop3Client against scripted servers on loopback.
#include "mailcheck/Pop3Client.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace afx;

using namespace pop3test;

namespace {

using Probe = mailcheck::Pop3ClientTestAccess;

// Plays fixed scripts on loopback sockets to CPop3Client and checks what its calls return, which
// state and failure they leave, and the bytes that reached the server. A typical test aims a Probe
// at a ScriptedServer, calls Connect, perhaps Stat, then Quit, and compares the server's
// transcript last, since QUIT is part of it. Later tests turn to TLS handshakes, ports that refuse
// or stall, and time limits, for which MsSince measures the elapsed time. Success does not clear
// the failure code, so an expected value may come from an earlier call. Line pads a reply to an
// exact size for the length tests.
std::string Line(std::size_t length, const std::string& start) {
    std::string line = start;
    // The two bytes kept free are for the CRLF: a length of 2000 gives 1998 bytes and the line
    // end. The length must be at least 2, as the subtraction is unsigned, and a start longer than
    // length - 2 would be cut.
    line.resize(length - 2, 'x');
    return line + "\r\n";
}

long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// One scripted login with its outcome. The connected flag stands for the return value, the
// logged-in state and the open socket alike, since a refused Connect leaves neither of the last
// two.
struct ConnectCase {
    const char* name;
    Script script;
    bool connected;
    mailcheck::Pop3Failure failure; // after Connect
    std::string sent;               // every byte of the client, QUIT included
};

TEST(Pop3Client, ConnectFollowsEachReply) {
    // Longer than the 1024 bytes the client keeps of a line; the -ERR that follows it must still
    // be read as the answer to USER.
    const std::string twoThousand = Line(2000, "+OK ");
    // Only -ERR in capitals at the start of a reply refuses a step. Other replies pass, even -eRR,
    // a cut-off -ER or the empty reply of a closed connection, so those rows expect the whole
    // login and QUIT. The paused rows deliver a reply in pieces that must be joined before it is
    // judged: -E, then RR busy, is a refusal.
    std::vector<ConnectCase> cases = {
        {"accepted", kLogIn + kQuit, true, mailcheck::Pop3Failure::None, kLoginBytes + "QUIT\r\n"},
        {"greeting -ERR",
         {Say("-ERR busy\r\n")},
         false,
         mailcheck::Pop3Failure::GreetingRefused,
         ""},
        {"USER -ERR",
         {Say("+OK\r\n"), Hear(), Say("-ERR who\r\n")},
         false,
         mailcheck::Pop3Failure::UserRefused,
         "USER u\r\n"},
        {"PASS -ERR",
         {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("-ERR [AUTH] failed\r\n")},
         false,
         mailcheck::Pop3Failure::PassRefused,
         kLoginBytes},
        {"lower-case -err is no failure",
         Script{Say("-err odd\r\n"), Hear(), Say("-err\r\n"), Hear(), Say("-eRR\r\n")} + kQuit,
         true, mailcheck::Pop3Failure::None, kLoginBytes + "QUIT\r\n"},
        {"-ER and a close is no failure",
         {Say("-ER"), Hangup()},
         true,
         mailcheck::Pop3Failure::None,
         kLoginBytes + "QUIT\r\n"},
        {"closed at once: every reply is empty",
         {Hangup()},
         true,
         mailcheck::Pop3Failure::None,
         kLoginBytes + "QUIT\r\n"},
        {"greeting in two segments",
         {Say("+O"), Pause(100), Say("K ready\r\n"), Hear(), Say("-ERR who\r\n")},
         false,
         mailcheck::Pop3Failure::UserRefused,
         "USER u\r\n"},
        {"-ERR split after -E",
         {Say("-E"), Pause(100), Say("RR busy\r\n")},
         false,
         mailcheck::Pop3Failure::GreetingRefused,
         ""},
        {"2000-byte greeting, then a normal reply",
         {Say(twoThousand), Hear(), Say("-ERR who\r\n")},
         false,
         mailcheck::Pop3Failure::UserRefused,
         "USER u\r\n"},
        {"two replies in one segment keep their order",
         {Say("+OK ready\r\n-ERR early\r\n"), Hear()},
         false,
         mailcheck::Pop3Failure::UserRefused,
         "USER u\r\n"},
        {"bare LF ends a reply",
         Script{Say("+OK\n"), Hear(), Say("+OK\n"), Hear(), Say("+OK\n")} + kQuit, true,
         mailcheck::Pop3Failure::None, kLoginBytes + "QUIT\r\n"},
    };
    // A reset connection: the step's receive fails.
    const std::vector<ConnectCase> resets = {
        {"greeting reset", {Reset()}, false, mailcheck::Pop3Failure::SocketError, ""},
        {"USER reply reset",
         {Say("+OK\r\n"), Hear(), Reset()},
         false,
         mailcheck::Pop3Failure::SocketError,
         "USER u\r\n"},
        {"PASS reply reset",
         {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Reset()},
         false,
         mailcheck::Pop3Failure::SocketError,
         kLoginBytes},
    };
    // These rows are added only where a reset is known to arrive, as the expected SocketError
    // depends on it.
    if (ResetReachesThePeer())
        cases.insert(cases.end(), resets.begin(), resets.end());
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        Probe client;
        Aim(client, server);
        EXPECT_EQ(client.Connect(), c.connected ? TRUE : FALSE);
        EXPECT_EQ(client.GetFailure(), c.failure);
        EXPECT_EQ(client.LoggedIn(), c.connected);
        EXPECT_EQ(client.SocketOpen(), c.connected); // a failed Connect closes
        // TRUE in both situations: a closed client has nothing to end, and a connected one gets an
        // answer that is not -ERR.
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(server.Received(), c.sent);
    }
}

struct StatCase {
    const char* name;
    std::string reply;
    int count;
    mailcheck::Pop3Failure failure; // after Stat; SocketError is left by the Stat before Connect
};

TEST(Pop3Client, StatReadsTheFirstRunOfDigits) {
    // Stat skips to the first digit and reads up to the next byte that is none, so a minus sign is
    // passed over and 0007 gives 7. Counts above 2147483647 stop there instead of overflowing an
    // int. A NUL ends the text: before the digit it leaves -1, after the 3 it leaves 3. Those two
    // replies pass their lengths, 9 and 10, because a literal alone would end at its NUL.
    const std::vector<StatCase> cases = {
        {"RFC form", "+OK 2 320\r\n", 2, mailcheck::Pop3Failure::SocketError},
        {"first digits decide", "+OK maildrop has 2 messages (320 octets)\r\n", 2,
         mailcheck::Pop3Failure::SocketError},
        {"empty mailbox", "+OK 0 0\r\n", 0, mailcheck::Pop3Failure::SocketError},
        {"no digit: error unchanged", "+OK\r\n", -1, mailcheck::Pop3Failure::SocketError},
        {"-ERR", "-ERR locked\r\n", -1, mailcheck::Pop3Failure::StatRefused},
        {"a sign is not part of it", "+OK -5\r\n", 5, mailcheck::Pop3Failure::SocketError},
        {"leading zeros", "+OK 0007 1\r\n", 7, mailcheck::Pop3Failure::SocketError},
        {"lower-case -err", "-err 4\r\n", 4, mailcheck::Pop3Failure::SocketError},
        {"largest 32-bit count", "+OK 2147483647 1\r\n", 2147483647,
         mailcheck::Pop3Failure::SocketError},
        {"one beyond saturates", "+OK 2147483648 1\r\n", 2147483647,
         mailcheck::Pop3Failure::SocketError},
        {"far beyond saturates", "+OK 99999999999999999999999 1\r\n", 2147483647,
         mailcheck::Pop3Failure::SocketError},
        {"NUL before a digit ends the text", std::string("+OK \0 5\r\n", 9), -1,
         mailcheck::Pop3Failure::SocketError},
        {"NUL after a digit", std::string("+OK 3\0 5\r\n", 10), 3,
         mailcheck::Pop3Failure::SocketError},
        {"digits in a 1024-byte reply", Line(1024, "+OK 5 "), 5,
         mailcheck::Pop3Failure::SocketError},
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(kLogIn + Script{Hear(), Say(c.reply)} + kQuit);
        Probe client;
        Aim(client, server);
        // A Closed client's Stat fails at once and leaves its text.
        EXPECT_EQ(client.Stat(), -1);
        // This failure serves as a marker. Since neither Connect nor a good Stat clears it, a row
        // that expects SocketError states that Stat set nothing, and StatRefused that it did.
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
        ASSERT_EQ(client.Connect(), TRUE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError); // not cleared
        EXPECT_EQ(client.Stat(), c.count);
        EXPECT_EQ(client.GetFailure(), c.failure);
        EXPECT_TRUE(client.LoggedIn());
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_EQ(server.Received(), kLoginBytes + "STAT\r\nQUIT\r\n");
    }
}

TEST(Pop3Client, ResponseKeepsAtMost1024BytesOfALine) {
    // 1022 bytes and the CRLF: the longest line that is kept whole.
    const std::string exact = Line(1024, "+OK 1 ");
    const std::string longer = Line(2000, "+OK 2 ");
    ScriptedServer server(kLogIn + Script{Hear(), Say(exact), Hear(), Say(longer)} + kQuit);
    Probe client;
    Aim(client, server);
    ASSERT_EQ(client.Connect(), TRUE);
    EXPECT_EQ(client.Stat(), 1);
    EXPECT_EQ(client.Response(), exact);
    EXPECT_EQ(client.Stat(), 2);
    // The kept part has no line end, so code that reads Response cannot count on one.
    EXPECT_EQ(client.Response(), longer.substr(0, 1024));
    // The rest of the long line was dropped: QUIT gets its own reply.
    EXPECT_EQ(client.Quit(), TRUE);
    EXPECT_EQ(client.Response(), "+OK bye\r\n");
}

TEST(Pop3Client, ReceiveErrorKeepsThePreviousResponse) {
    // The script falls silent after STAT, so the receive fails on the 300 ms set below and not on
    // an error reply.
    ScriptedServer server(kLogIn + Script{Hear(), Silence()});
    Probe client;
    client.SetStepTimeout(300);
    Aim(client, server);
    ASSERT_EQ(client.Connect(), TRUE);
    EXPECT_EQ(client.Stat(), -1);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
    // Still the answer to PASS: a failed receive does not touch the stored reply, so it must not
    // be taken for the answer to STAT.
    EXPECT_EQ(client.Response(), "+OK Logged in.\r\n");
    // The failure of Stat leaves the client logged in; Quit closes (its result is
    // the system's: a reset socket may report the reset again or read as closed).
    EXPECT_TRUE(client.LoggedIn());
    client.Quit();
    EXPECT_FALSE(client.LoggedIn());
    EXPECT_FALSE(client.SocketOpen());
}

TEST(Pop3Client, QuitClosesWhateverTheReply) {
    struct QuitCase {
        const char* name;
        Script end;
        BOOL result;
        mailcheck::Pop3Failure failure;
    };
    const std::vector<QuitCase> cases = {
        {"+OK", {Hear(), Say("+OK Logging out.\r\n")}, TRUE, mailcheck::Pop3Failure::None},
        {"-ERR", {Hear(), Say("-ERR not now\r\n")}, FALSE, mailcheck::Pop3Failure::QuitRefused},
        {"no reply", {Hear(), Silence()}, FALSE, mailcheck::Pop3Failure::SocketError},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(kLogIn + c.end);
        Probe client;
        client.SetStepTimeout(300);
        Aim(client, server);
        ASSERT_EQ(client.Connect(), TRUE);
        EXPECT_EQ(client.Quit(), c.result);
        // The reply decides the return value and the failure; state and socket end the same in the
        // three rows.
        EXPECT_EQ(client.GetFailure(), c.failure);
        EXPECT_FALSE(client.LoggedIn());
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(client.Quit(), TRUE); // Closed: at once, no traffic
        EXPECT_EQ(server.Received(), kLoginBytes + "QUIT\r\n");
    }
}

TEST(Pop3Client, StateTable) {
    {
        SCOPED_TRACE("fresh client is Closed");
        Probe client;
        EXPECT_FALSE(client.LoggedIn());
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
        EXPECT_FALSE(client.LoggedIn());
    }
    {
        SCOPED_TRACE("Connect when logged in: true, no traffic, even after the server left");
        ScriptedServer server(kLogIn + Script{Hangup()});
        Probe client;
        Aim(client, server);
        ASSERT_EQ(client.Connect(), TRUE);
        // The client answers from its own state and does not look at the socket, so it cannot
        // notice the hangup; Stat is the first to meet it.
        EXPECT_EQ(client.Connect(), TRUE);
        EXPECT_TRUE(client.LoggedIn());
        EXPECT_EQ(client.Stat(), -1); // the server has closed: an empty reply, no digit
        // The empty reply of a closed connection is no -ERR, so Quit succeeds.
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(server.Received(), kLoginBytes + "STAT\r\nQUIT\r\n");
    }
    {
        SCOPED_TRACE("a failed check, then a good one: the old text stays");
        ScriptedServer refused(
            {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("-ERR no\r\n")});
        Probe client;
        Aim(client, refused);
        EXPECT_EQ(client.Connect(), FALSE);
        // Replaces PassRefused with SocketError, the value that the last check of this block finds
        // again.
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_EQ(client.Quit(), TRUE);
        ScriptedServer accepted(kLogIn + Script{Hear(), Say("+OK 4 100\r\n")} + kQuit);
        Aim(client, accepted);
        EXPECT_EQ(client.Connect(), TRUE);
        EXPECT_EQ(client.Stat(), 4);
        EXPECT_EQ(client.Quit(), TRUE);
        // A failure code outlives later successes, so it means something only right after a call
        // that failed.
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
    }
    {
        SCOPED_TRACE("destroying a logged-in client quits");
        ScriptedServer server(kLogIn + kQuit);
        {
            // The inner scope destroys the client before the transcript is read; QUIT can then
            // have come only from the destructor.
            Probe client;
            Aim(client, server);
            ASSERT_EQ(client.Connect(), TRUE);
        }
        EXPECT_EQ(server.Received(), kLoginBytes + "QUIT\r\n");
    }
}

TEST(Pop3Client, EmptyCredentialsAreStillSent) {
    ScriptedServer server(kLogIn + kQuit);
    Probe client;
    client.SetServer("127.0.0.1", server.Port());
    client.SetCredentials("", "");
    ASSERT_EQ(client.Connect(), TRUE);
    EXPECT_EQ(client.Quit(), TRUE);
    EXPECT_EQ(server.Received(), "USER \r\nPASS \r\nQUIT\r\n");
}

TEST(Pop3Client, CredentialsReachTheServerByteForByte) {
    ScriptedServer server(kLogIn + kQuit);
    Probe client;
    client.SetServer("127.0.0.1", server.Port());
    // F6 and E4 are single bytes above 7F; converting them to UTF-8 would change what the server
    // compares.
    client.SetCredentials("J\xF6rg M", "p\xE4ss word");
    ASSERT_EQ(client.Connect(), TRUE);
    EXPECT_EQ(client.Quit(), TRUE);
    EXPECT_EQ(server.Received(), "USER J\xF6rg M\r\nPASS p\xE4ss word\r\nQUIT\r\n");
}

TEST(Pop3Client, LineBreaksInTheAccountNeverReachTheServer) {
    struct Case {
        const char* user;
        const char* password;
        mailcheck::Pop3Failure failure;
        std::string sent;
    };
    // A line break would end the command early and let the rest, here DELE 1, run as a command of
    // its own. CR alone counts as well as LF. The user is checked before USER goes out, the
    // password only when PASS is due, so the last row has already sent USER u.
    const Case cases[] = {
        {"u\r\nDELE 1", "p", mailcheck::Pop3Failure::UserRefused, ""},
        {"u\nDELE 1", "p", mailcheck::Pop3Failure::UserRefused, ""},
        {"u", "p\rDELE 1", mailcheck::Pop3Failure::PassRefused, "USER u\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // No answer to PASS is scripted, since the client is not to send it in these rows.
        ScriptedServer server({Say("+OK ready\r\n"), Hear(), Say("+OK\r\n")});
        Probe client;
        client.SetServer("127.0.0.1", server.Port());
        client.SetCredentials(c.user, c.password);
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), c.failure);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(server.Received(), c.sent);
    }
}

TEST(Pop3Client, NullArgumentsChangeNothing) {
    Probe client;
    client.SetServer("mail.example", 110);
    client.SetCredentials("user", "secret");
    // A null server leaves the port as it was too, 110 and not 995.
    client.SetServer(nullptr, 995);
    // A null in either place keeps both old values, so user and password stay a pair.
    client.SetCredentials(nullptr, "other");
    client.SetCredentials("other", nullptr);
    EXPECT_EQ(std::string(client.GetServer()), "mail.example");
    EXPECT_EQ(client.GetPort(), 110);
    EXPECT_EQ(std::string(client.GetUser()), "user");
    EXPECT_EQ(std::string(client.GetPassword()), "secret");
}

TEST(Pop3Client, HostByAddressOrByName) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        ScriptedServer server(kLogIn + kQuit);
        Probe client;
        client.SetServer(host, server.Port());
        client.SetCredentials("u", "p");
        EXPECT_EQ(client.Connect(), TRUE);
        EXPECT_EQ(client.Quit(), TRUE);
    }
}

TEST(Pop3Client, ConnectionFailures) {
    // A label of more than 63 bytes is never a valid name: the resolver refuses it
    // without asking a name server.
    const std::string unresolvable = std::string(64, 'x') + ".invalid";
    RefusingPort refusing;
    struct Case {
        const char* name;
        std::string host;
        int port;
        ConnectFailure reason;
    };
    for (const Case& c :
         {Case{"unresolvable host", unresolvable, 110, ConnectFailure::NameNotFound},
          Case{"refused", "127.0.0.1", refusing.Port(), ConnectFailure::Refused}}) {
        SCOPED_TRACE(c.name);
        Probe client;
        client.SetServer(c.host.c_str(), c.port);
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::ConnectFailed);
        // ConnectFailed covers both rows; this second code tells an unknown name from a refused
        // port.
        EXPECT_EQ(client.GetConnectFailure(), c.reason);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_FALSE(client.LoggedIn());
    }
}

TEST(Pop3Client, ServerFieldChoosesThePort) {
    // The server serves one connection: forms that do not parse must fail without
    // taking it, as an unresolvable host; then host:PORT speaks plain POP3 on that
    // port, whatever port was handed over.
    ScriptedServer server(kLogIn + kQuit);
    const std::string port = std::to_string(server.Port());
    for (const std::string& text :
         {"127.0.0.1:" + port + "x", std::string("127.0.0.1:0"), "pop3://127.0.0.1:" + port,
          "imaps://127.0.0.1:" + port, "pop3s://:" + port, std::string("pop3s://127.0.0.1:")}) {
        SCOPED_TRACE(text);
        Probe client;
        // The server's real port is passed along with the bad text. A client that dropped the bad
        // part and fell back on this port would reach the server, use up its one connection and
        // break the login below.
        client.SetServer(text.c_str(), server.Port());
        client.SetCredentials("u", "p");
        EXPECT_EQ(client.Connect(), FALSE);
        // NoServer and not ConnectFailed: the text is rejected before a connection is tried.
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::NoServer);
        EXPECT_FALSE(client.SocketOpen());
    }
    Probe client;
    client.SetServer(("127.0.0.1:" + port).c_str(), 110);
    client.SetCredentials("u", "p");
    ASSERT_EQ(client.Connect(), TRUE);
    EXPECT_FALSE(client.Secure());
    EXPECT_EQ(client.Quit(), TRUE);
    EXPECT_EQ(server.Received(), kLoginBytes + "QUIT\r\n");
}

// More than five bytes are asked for because a TLS record starts with a five-byte header; a header
// with nothing after it does not pass.
bool StartsWithClientHello(const std::string& bytes) {
    // A TLS handshake record (22), version 3.x: TLS from the very first byte.
    return bytes.size() > 5 && bytes[0] == '\x16' && bytes[1] == '\x03';
}

TEST(Pop3Client, FailedTlsHandshakeSendsNoAccount) {
    const TlsFailure notTls = TlsFailure::NotTls;
    const TlsFailure failed = TlsFailure::HandshakeFailed;
    struct Case {
        const char* name;
        Script script;
        TlsFailure reason;
        // False for the reset, where the connection may be gone before the server has read a
        // ClientHello.
        bool hears = true; // the server reads what the client sends
    };
    // A first answer that is no TLS record gives NotTls; a connection that ends without an answer
    // gives HandshakeFailed. So does the last row: 16 03 03 00 02 has the form of a record header
    // with a length of 2, and the failure comes only from what follows. Its size, 12, is passed
    // because the bytes contain a NUL.
    std::vector<Case> cases = {
        {"a plain POP3 server", {Say("+OK ready\r\n"), Hangup()}, notTls},
        // It keeps the connection open: its greeting must not be waited on as the
        // start of a record.
        {"a plain POP3 server that then waits", {Say("+OK ready\r\n"), Silence()}, notTls},
        {"a server that closes at once", {Hangup()}, failed},
        {"a server that answers with bytes that are no TLS",
         {Say(std::string("\x16\x03\x03\x00\x02\x02\x28+OK\r\n", 12)), Hangup()},
         failed},
    };
    if (ResetReachesThePeer())
        cases.push_back({"a reset", {Reset()}, failed, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        Probe client;
        client.SetServer(("pop3s://127.0.0.1:" + std::to_string(server.Port())).c_str(), 110);
        client.SetCredentials("u", "p");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_LT(MsSince(start), 2000); // at once, not at the step's bound (15 s)
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TlsFailed);
        EXPECT_EQ(client.GetTlsFailure(), c.reason);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_FALSE(client.LoggedIn());
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_EQ(client.Quit(), TRUE);
        const std::string sent = server.Received();
        if (c.hears) {
            EXPECT_TRUE(StartsWithClientHello(sent));
        }
        // Neither command may appear: a failed handshake ends the attempt and does not fall back
        // to plain POP3.
        EXPECT_EQ(sent.find("USER"), std::string::npos);
        EXPECT_EQ(sent.find("PASS"), std::string::npos);
    }
}

TEST(Pop3Client, TlsHandshakeEndsWithinItsBound) {
    constexpr int kStepMs = 400;
    // Silence, and a record that would take 4 s to arrive.
    const std::string slowRecord = std::string("\x16\x03\x03\x40\x00", 5) + std::string(35, 'x');
    // The header 16 03 03 40 00 announces 4000 hex, 16384 bytes, of which 35 follow. At 100 ms a
    // byte the 40 bytes take 4 s, so a limit that started afresh with each byte would miss the
    // bound.
    for (const Script& script : {Script{Silence()}, Script{Trickle(slowRecord, 100), Silence()}}) {
        ScriptedServer server(script);
        Probe client;
        client.SetStepTimeout(kStepMs);
        client.SetServer(("pop3s://127.0.0.1:" + std::to_string(server.Port())).c_str(), 110);
        client.SetCredentials("u", "p");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Connect(), FALSE);
        const auto elapsed = MsSince(start);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TlsFailed);
        EXPECT_EQ(client.GetTlsFailure(), TlsFailure::TimedOut);
        EXPECT_LT(elapsed, 2 * kStepMs + 1000);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_EQ(server.Received().find("USER"), std::string::npos);
    }
}

TEST(Pop3Client, NoSocketNoConnection) {
    // With a socket, the attempt would end as ConnectFailed at this refusing port, so CreateFailed
    // below proves that none was made.
    RefusingPort nobody;
    Probe client;
    client.SetServer("127.0.0.1", nobody.Port());
    {
        // (On Windows this stops the socket library, which closes every socket.)
        SocketsExhausted exhausted;
        EXPECT_EQ(client.Connect(), FALSE);
    }
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::CreateFailed);
    EXPECT_FALSE(client.SocketOpen());
    // The next check gets its socket again.
    ScriptedServer server(kLogIn + kQuit);
    // The same client is used again, to show that the failed creation left nothing behind. The
    // server is made only now, as it needs sockets itself.
    Aim(client, server);
    EXPECT_EQ(client.Connect(), TRUE);
    EXPECT_EQ(client.Quit(), TRUE);
}

TEST(Pop3Client, EveryStepEndsWithinItsBound) {
    constexpr int kStepMs = 400;
    const std::string slow(40, '+'); // 4 s of bytes at 100 ms each, never a line end
    struct Case {
        const char* name;
        Script script;
    };
    // Each row stalls at one step after the earlier ones were answered without delay, so Connect
    // as a whole takes about one bound.
    const std::vector<Case> cases = {
        {"silent greeting", {Silence()}},
        {"greeting trickled a byte at a time", {Trickle(slow, 100), Silence()}},
        {"silent after USER", {Say("+OK\r\n"), Hear(), Silence()}},
        {"USER reply trickled", {Say("+OK\r\n"), Hear(), Trickle(slow, 100), Silence()}},
        {"silent after PASS", {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Silence()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        Probe client;
        client.SetStepTimeout(kStepMs);
        Aim(client, server);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Connect(), FALSE);
        const auto elapsed = MsSince(start);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
        // The lower bound shows that the client waited for the reply and did not fail early; 50 ms
        // allow for coarse timers and for rounding down.
        EXPECT_GE(elapsed, kStepMs - 50);
        // A step has one limit for its whole reply: 40 bytes at 100 ms each never pause for 400
        // ms, yet must be cut off by 1800 ms.
        EXPECT_LT(elapsed, 2 * kStepMs + 1000);
        EXPECT_FALSE(client.SocketOpen());
    }
    {
        SCOPED_TRACE("silent STAT");
        ScriptedServer server(kLogIn + Script{Silence()});
        Probe client;
        client.SetStepTimeout(kStepMs);
        Aim(client, server);
        ASSERT_EQ(client.Connect(), TRUE);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_LT(MsSince(start), 2 * kStepMs + 1000);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
        // The failed Stat left the session logged in, so Quit still sends and waits for a reply
        // that never comes.
        EXPECT_EQ(client.Quit(), FALSE); // the same bound for QUIT
    }
}

TEST(Pop3Client, UnansweredConnectionAttemptEndsWithinItsBound) {
    StalledPort stalled;
    // Without a port that really stalls there is nothing to time, so the test is skipped and not
    // failed.
    if (!stalled.Works())
        GTEST_SKIP() << "this system answers connection attempts beyond a full backlog";
    Probe client;
    client.SetStepTimeout(400);
    client.SetServer("127.0.0.1", stalled.Port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Connect(), FALSE);
    const auto elapsed = MsSince(start);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::ConnectFailed);
    EXPECT_EQ(client.GetConnectFailure(), ConnectFailure::TimedOut);
    EXPECT_GE(elapsed, 350);
    EXPECT_LT(elapsed, 1800);
}

// The one case at the real bound: a silent server costs kSocketTimeoutMs, no more.
TEST(Pop3Client, SilentServerFailsAtTheRealBound) {
    // No SetStepTimeout, so the client keeps its default and this test takes that long to run.
    ScriptedServer server({Silence()});
    Probe client;
    Aim(client, server);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Connect(), FALSE);
    const auto elapsed = MsSince(start);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
    EXPECT_GE(elapsed, kSocketTimeoutMs - 50);
    EXPECT_LT(elapsed, kSocketTimeoutMs + 2000);
}

} // namespace
