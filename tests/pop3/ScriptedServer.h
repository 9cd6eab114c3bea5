// Test-only TCP servers on free loopback ports, for the POP3 client's unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace pop3test {

// One step of a server's script.
struct Action {
    enum Kind { Say, Trickle, Stream, Hear, Pause, Silence, Reset, Hangup } kind;
    std::string bytes;
    int ms = 0;
};

inline Action Say(std::string bytes) {
    return {Action::Say, std::move(bytes)};
}
// The bytes one at a time, ms apart.
inline Action Trickle(std::string bytes, int ms) {
    return {Action::Trickle, std::move(bytes), ms};
}
// The bytes over and over for ms, as fast as the client takes them.
inline Action Stream(std::string bytes, int ms) {
    return {Action::Stream, std::move(bytes), ms};
}
// Reads one line (up to LF) of the client.
inline Action Hear() {
    return {Action::Hear, {}};
}
inline Action Pause(int ms) {
    return {Action::Pause, {}, ms};
}
// Answers nothing more and waits until the client closes.
inline Action Silence() {
    return {Action::Silence, {}};
}
// Aborts the connection: the client's next receive fails.
inline Action Reset() {
    return {Action::Reset, {}};
}
// Closes the sending side in order and reads the client until it closes.
inline Action Hangup() {
    return {Action::Hangup, {}};
}

using Script = std::vector<Action>;

inline Script operator+(Script first, const Script& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The server's side of a login that succeeds: the greeting and the replies to USER
// and PASS.
inline const Script kLogIn = {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                              Say("+OK Logged in.\r\n")};
// QUIT heard and answered.
inline const Script kQuit = {Hear(), Say("+OK bye\r\n")};

// Accepts one connection on 127.0.0.1 and plays its script on its own thread; when
// the script ends it hangs up. Every wait of the server is bounded, so a broken
// client cannot hang a test.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<Action> script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return m_port; }
    // Every byte the client sent, once the conversation is over.
    std::string Received();
    // Whether a client connected at all, once the conversation is over.
    bool Accepted();

private:
    void Run();
    void Finish();

    std::vector<Action> m_script;
    std::intptr_t m_listener = -1;
    int m_port = 0;
    std::string m_received;
    bool m_accepted = false;
    std::thread m_thread;
};

// Whether a Reset() reaches the client as a receive error here (Wine closes
// without a reset).
bool ResetReachesThePeer();

// A port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return m_port; }

private:
    std::intptr_t m_socket = -1;
    int m_port = 0;
};

// A port whose backlog is full: a connection attempt to it is never answered.
// Works() tells whether the system really leaves an attempt waiting.
class StalledPort {
public:
    StalledPort();
    ~StalledPort();
    StalledPort(const StalledPort&) = delete;
    StalledPort& operator=(const StalledPort&) = delete;
    int Port() const { return m_port; }
    bool Works() const { return m_works; }

private:
    std::intptr_t m_listener = -1;
    std::vector<std::intptr_t> m_fillers;
    int m_port = 0;
    bool m_works = false;
};

// While it lives, no socket can be created in this process.
class SocketsExhausted {
public:
    SocketsExhausted();
    ~SocketsExhausted();
    SocketsExhausted(const SocketsExhausted&) = delete;
    SocketsExhausted& operator=(const SocketsExhausted&) = delete;

private:
    long long m_undone = 0; // what the destructor restores
};

} // namespace pop3test
