// Two checks of CPop3Client against in-memory server bytes (tests/fakes/FakeSocket),
// each result compared with a model that reads the same bytes line by line: a
// reply is a line up to its LF (or what is left at the end), of which the first
// 1024 bytes count, up to a NUL; only a leading "-ERR" fails a step; the count is
// the first run of digits, 2147483647 when it does not fit.
#include "tests/fuzz/FuzzChecks.h"

#include "mailcheck/Pop3Client.h"
#include "tests/fakes/FakeSocket.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace afx;

namespace fuzz {
namespace {

using Probe = mailcheck::Pop3ClientTestAccess;

constexpr const char* kUser = "mobrik";
constexpr const char* kPassword = "s3cret pass";

// One reply as the model reads it: nothing (a receive failure) or its text.
struct Reply {
    bool received = false;
    std::string text;
};

class ModelServer {
public:
    ModelServer(std::string_view bytes, bool endsInError) : m_bytes(bytes), m_error(endsInError) {}

    Reply Next() {
        if (m_at == m_bytes.size())
            return m_error ? Reply{} : Reply{true, ""};
        const std::size_t lf = m_bytes.find('\n', m_at);
        if (lf == std::string_view::npos) {
            const std::string_view rest = m_bytes.substr(m_at);
            m_at = m_bytes.size();
            return m_error ? Reply{} : Reply{true, Text(rest)};
        }
        const std::string_view line = m_bytes.substr(m_at, lf + 1 - m_at);
        m_at = lf + 1;
        return Reply{true, Text(line)};
    }

private:
    static std::string Text(std::string_view line) {
        line = line.substr(0, 1024);
        return std::string(line.substr(0, line.find('\0')));
    }

    std::string_view m_bytes;
    bool m_error;
    std::size_t m_at = 0;
};

// What one check should leave behind.
struct Outcome {
    bool connected = false;
    std::string connectError; // GetError after a failed Connect
    int count = -1;
    bool quit = true;
    std::string error;    // GetError at the end
    std::string response; // the last reply taken
    std::string sent;
};

int CountOf(std::string_view text) {
    const std::size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return -1;
    std::size_t end = text.find_first_not_of("0123456789", first);
    if (end == std::string_view::npos)
        end = text.size();
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data() + first, text.data() + end, value);
    if (result.ec != std::errc() || value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// The model's check; error and response carry over from the previous check.
Outcome ModelCheck(std::string_view bytes, bool endsInError, bool connectFails,
                   const Outcome& before) {
    Outcome out;
    out.error = before.error;
    out.response = before.response;
    ModelServer server(bytes, endsInError);
    // One step's verdict on its reply.
    const auto step = [&](const char* failureText) {
        const Reply reply = server.Next();
        if (!reply.received) {
            out.error = "Socket Error";
            return false;
        }
        out.response = reply.text;
        if (reply.text.starts_with("-ERR")) {
            out.error = failureText;
            return false;
        }
        return true;
    };
    if (connectFails) {
        out.error = "Unable to connect to server";
    } else if (step("Server didn't connect")) {
        out.sent += std::string("USER ") + kUser + "\r\n";
        if (step("Bad user name")) {
            out.sent += std::string("PASS ") + kPassword + "\r\n";
            out.connected = step("Invalid username/password combination");
        }
    }
    if (!out.connected) {
        out.connectError = out.error;
        // Stat on the closed client: its receive fails at once.
        out.error = "Socket Error";
        return out;
    }
    out.sent += "STAT\r\n";
    if (step("STATus couldn't be retrieved"))
        out.count = CountOf(out.response);
    out.sent += "QUIT\r\n";
    out.quit = step("Error while QUITting");
    return out;
}

Outcome ClientCheck(Probe& client) {
    Outcome out;
    fake::Socket().sent.clear();
    out.connected = client.Connect() != 0;
    if (!out.connected)
        out.connectError = std::string(client.GetError().View());
    out.count = client.Stat();
    out.quit = client.Quit() != 0;
    out.error = std::string(client.GetError().View());
    out.response = client.Response();
    out.sent = fake::Socket().sent;
    return out;
}

std::string Quoted(std::string_view bytes) {
    std::string text = "\"";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f && ch != '"' && ch != '\\') {
            text += ch;
        } else {
            static const char* const hex = "0123456789abcdef";
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    return text + "\"";
}

void Compare(const Outcome& got, const Outcome& want, int check) {
    std::string wrong;
    const auto field = [&](const char* name, const std::string& g, const std::string& w) {
        if (g != w)
            wrong += std::string(" ") + name + " " + Quoted(g) + " instead of " + Quoted(w) + ";";
    };
    field("connected", got.connected ? "true" : "false", want.connected ? "true" : "false");
    field("Connect's error", got.connectError, want.connectError);
    field("count", std::to_string(got.count), std::to_string(want.count));
    field("Quit", got.quit ? "true" : "false", want.quit ? "true" : "false");
    field("error", got.error, want.error);
    field("response", got.response.substr(0, 80), want.response.substr(0, 80));
    field("response length", std::to_string(got.response.size()),
          std::to_string(want.response.size()));
    field("sent", got.sent, want.sent);
    if (!wrong.empty())
        throw Failure("check " + std::to_string(check) + ":" + wrong);
}

// Piece sizes of 1..cap from a small generator, the same for the same cap.
std::vector<std::string> Pieces(std::string_view bytes, unsigned cap) {
    std::vector<std::string> pieces;
    std::uint32_t state = 0x9E3779B9u ^ cap;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = bytes.size() - at;
        if (cap) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            length = std::min<std::size_t>(length, 1 + state % cap);
        }
        pieces.emplace_back(bytes.substr(at, length));
        at += length;
    }
    return pieces;
}

} // namespace

void CheckPop3Replies(const std::uint8_t* data, std::size_t size) {
    const unsigned flags = size > 0 ? data[0] : 0;
    const unsigned cap = size > 1 ? data[1] : 0;
    const std::string_view bytes =
        size > 2 ? std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)
                 : std::string_view();
    const bool endsInError = (flags & 1) != 0;
    const bool connectFails = (flags & 2) != 0;

    fake::ResetSocket();
    fake::SocketState& socket = fake::Socket();
    socket.segments = Pieces(bytes, cap);
    socket.endsInError = endsInError;
    socket.connectFails = connectFails;

    Probe client;
    client.SetServer("127.0.0.1", 110);
    client.SetCredentials(kUser, kPassword);
    socket.area = client.ReaderArea();
    socket.areaSize = Probe::ReaderAreaSize();

    Outcome want;
    for (int check = 1; check <= 2; ++check) {
        want = ModelCheck(bytes, endsInError, connectFails, want);
        const Outcome got = ClientCheck(client);
        Compare(got, want, check);
        if (client.SocketOpen() || client.LoggedIn())
            throw Failure("check " + std::to_string(check) + ": the client is still open");
        if (socket.creates != socket.closes)
            throw Failure("check " + std::to_string(check) + ": " + std::to_string(socket.creates) +
                          " sockets created, " + std::to_string(socket.closes) + " closed");
    }
}

} // namespace fuzz
