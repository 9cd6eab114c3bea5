/*
 * Waits on a loopback port for one HTTP request that carries the expected state, and takes the
 * code or error from its query. Open sets up the listener, Wait accepts connections one after
 * another, and Serve reads and judges each. A refused connection only sends Wait back to
 * listening. Cancel ends the wait by setting m_bCancelled and waking it through m_hWaker;
 * m_cancelLock keeps Close from closing the waker in the middle of that. Without a successful
 * Open, Wait returns at once.
 */
#include "framework/Redirect.h"

#include "framework/RedirectBackend.h"

#include <string>

namespace afx {
namespace {

using Clock = std::chrono::steady_clock;

// Undoes form encoding: "a%2Bb+c" becomes "a+b c", %2B being 2 * 16 + 11 = 43, the plus sign. A
// '%' without two hex digits after it is kept as it stands.
CString PercentDecode(std::string_view text) {
    CString decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
                   HexDigitValue(text[i + 2]) >= 0) {
            decoded +=
                static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

void Answer(raw::Handle connection, std::string_view status, std::string_view page,
            Clock::time_point deadline) {
    std::string reply = "HTTP/1.1 ";
    reply += status;
    reply += "\r\nContent-Type: text/html; charset=";
    reply += raw::kPageCharset;
    reply += "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: ";
    reply += std::to_string(page.size());
    reply += "\r\n\r\n";
    reply += page;
    // Whether the reply got through is not looked at, so Serve's verdict stands even when the
    // client has hung up.
    raw::SendAll(connection, reply.data(), static_cast<int>(reply.size()), 0, deadline);
}

} // namespace

// The first pair with the name wins, and names are compared undecoded. A missing name, "name" and
// "name=" all give an empty text, so a caller cannot tell them apart.
CString QueryParameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return equals == std::string_view::npos ? CString()
                                                    : PercentDecode(pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return {};
}

CRedirectListener::~CRedirectListener() {
    Close();
}

BOOL CRedirectListener::Open() {
    Close();
    std::uint32_t loopback = 0;
    if (!raw::Startup() || !raw::ParseIPv4("127.0.0.1", loopback))
        return FALSE;
    const raw::Handle socket = raw::OpenListener(loopback);
    if (socket == raw::kInvalid)
        return FALSE;
    const std::uint16_t port = raw::Listen(socket);
    // The socket is not in m_hSocket yet, so Close would not find it: it has to be closed here.
    if (port == 0) {
        raw::Close(socket);
        return FALSE;
    }
    // Taken only now because Close, called above, takes the same lock itself.
    std::lock_guard lock(m_cancelLock);
    m_hSocket = socket;
    m_nPort = port;
    m_hWaker = raw::OpenWaker();
    return TRUE;
}

void CRedirectListener::Cancel() {
    // The flag is set before the wake, so that a woken Wait finds it.
    m_bCancelled = true;
    std::lock_guard lock(m_cancelLock);
    if (m_hWaker != raw::kInvalid)
        raw::Wake(m_hWaker);
}

void CRedirectListener::Close() {
    std::lock_guard lock(m_cancelLock);
    if (m_hSocket != raw::kInvalid)
        raw::Close(m_hSocket);
    m_hSocket = raw::kInvalid;
    m_nPort = 0;
    raw::CloseWaker(m_hWaker);
    m_hWaker = raw::kInvalid;
}

RedirectResult CRedirectListener::Wait(std::string_view state, std::string_view page,
                                       std::chrono::milliseconds timeout) {
    RedirectResult result;
    // An empty state must not get through: a request without a state parameter would compare equal
    // to it.
    if (m_hSocket == raw::kInvalid || state.empty())
        return result;
    const raw::AbortSignal signal{&m_bCancelled, m_hWaker};
    const raw::AbortScope scope(signal);
    // One deadline covers the whole wait; refused connections do not extend it.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (m_bCancelled) {
            result.outcome = RedirectOutcome::Cancelled;
            return result;
        }
        const int ready = raw::WaitFor(m_hSocket, raw::Event::Read, deadline);
        if (ready == 0) {
            result.outcome = RedirectOutcome::TimedOut;
            return result;
        }
        if (ready < 0) {
            // A negative result can come from a cancel as well as from an error, and the flag
            // tells which.
            result.outcome = m_bCancelled ? RedirectOutcome::Cancelled : RedirectOutcome::Failed;
            return result;
        }
        const raw::Handle connection = raw::Accept(m_hSocket);
        if (connection == raw::kWouldBlock)
            continue;
        if (connection == raw::kInvalid)
            return result;
        const Served served = Serve(connection, state, page, deadline, result);
        raw::Close(connection);
        if (served == Served::Answered) {
            result.outcome = RedirectOutcome::Answered;
            return result;
        }
        if (served == Served::Cancelled) {
            result.outcome = RedirectOutcome::Cancelled;
            return result;
        }
    }
}

CRedirectListener::Served CRedirectListener::Serve(std::intptr_t connection, std::string_view state,
                                                   std::string_view page,
                                                   Clock::time_point deadline,
                                                   RedirectResult& result) {
    // Each connection gets a limit of its own within the whole one, so a client that connects and
    // stays silent does not use up the wait.
    const Clock::time_point own =
        std::min(deadline, Clock::now() + std::chrono::milliseconds(kRedirectConnectionMs));
    // The request line carries the code: wiped with the rest when it goes.
    CString request;
    char buffer[1024];
    // A request may arrive in pieces, so reading goes on until the blank line that ends its
    // header.
    while (request.View().find("\r\n\r\n") == std::string_view::npos) {
        if (static_cast<std::size_t>(request.GetLength()) >= kRedirectRequestBytes) {
            Answer(connection, "431 Request Header Fields Too Large", {}, own);
            return Served::Refused;
        }
        const int n = raw::ReceiveSome(connection, buffer, sizeof buffer, 0, own);
        if (n <= 0)
            return m_bCancelled ? Served::Cancelled : Served::Refused;
        request += CString(buffer, static_cast<std::size_t>(n));
        // The piece just copied may hold the code, so it is not left on the stack.
        SecureWipe(buffer, sizeof buffer);
    }
    // "GET /path?query HTTP/1.1"
    const std::string_view text = request.View();
    const std::string_view line = text.substr(0, text.find("\r\n"));
    if (line.substr(0, 4) != "GET ") {
        Answer(connection, "405 Method Not Allowed", {}, own);
        return Served::Refused;
    }
    // From "GET /cb?code=7&state=x HTTP/1.1" this leaves "/cb?code=7&state=x", and the query is
    // "code=7&state=x". The path itself is not compared.
    std::string_view target = line.substr(4);
    target = target.substr(0, target.find(' '));
    const std::size_t question = target.find('?');
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // Checked before result is touched, so a stray request, for a page icon say, gets a 404 and
    // leaves no trace in it.
    if (query.empty() || QueryParameter(query, "state").View() != state) {
        Answer(connection, "404 Not Found", {}, own);
        return Served::Refused;
    }
    // A matching state is enough to count as answered, even with an error or with neither
    // parameter, so the caller has to look at both fields.
    result.code = QueryParameter(query, "code");
    result.error = std::string(QueryParameter(query, "error").View());
    Answer(connection, "200 OK", page, own);
    return Served::Answered;
}

} // namespace afx
