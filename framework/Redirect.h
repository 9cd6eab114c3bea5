// The browser's way back after a sign-in at a web site (a loopback redirect): a
// listener on 127.0.0.1 at a port of the system's choice that waits for the one
// request that carries the expected state, answers it with a page of the caller's,
// and hands over its query. Wait runs on a worker; Cancel comes from any thread.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace afx {

// The longest request (its line and headers) read from one connection.
constexpr std::size_t kRedirectRequestBytes = 8192;
// How long one connection may take to send its request; one that idles is dropped
// so that the next gets its turn.
constexpr int kRedirectConnectionMs = 5000;

enum class RedirectOutcome {
    Answered,  // the request with the state came: its parameters are in the result
    TimedOut,  // none by the deadline
    Cancelled, // Cancel ended the wait
    Failed,    // the listener could not run
};

struct RedirectResult {
    RedirectOutcome outcome = RedirectOutcome::Failed;
    CString code;      // the query's code, when it had one
    std::string error; // the query's error, when it had one
};

// One query parameter, percent-decoded ('+' read as a blank); empty when the
// query lacks it. The platform-free share; exposed for its tests.
CString QueryParameter(std::string_view query, std::string_view name);

class CRedirectListener {
public:
    CRedirectListener() = default;
    ~CRedirectListener();
    CRedirectListener(const CRedirectListener&) = delete;
    CRedirectListener& operator=(const CRedirectListener&) = delete;

    // Listens on 127.0.0.1 at a free port. FALSE when no socket can be had.
    BOOL Open();
    // The port Open got; 0 before.
    UINT GetPort() const { return m_nPort; }
    // Serves connections one after another until a GET whose query's state is
    // `state` comes, answers it with `page` (HTML in the system's 8-bit text), and returns its code
    // or error. Other requests (a favicon, a wrong state, a request larger than
    // kRedirectRequestBytes) get a short refusal and the wait goes on.
    RedirectResult Wait(std::string_view state, std::string_view page,
                        std::chrono::milliseconds timeout);
    // From any thread: the Wait under way, and every later one, ends at once.
    void Cancel();
    void Close();

private:
    enum class Served { Answered, Refused, Cancelled };
    Served Serve(std::intptr_t connection, std::string_view state, std::string_view page,
                 std::chrono::steady_clock::time_point deadline, RedirectResult& result);

    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t m_hSocket = kInvalid;
    UINT m_nPort = 0;
    std::mutex m_cancelLock; // orders Cancel's wake-up against Close
    std::atomic<bool> m_bCancelled{false};
    std::intptr_t m_hWaker = kInvalid;
};

} // namespace afx
