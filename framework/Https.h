// One HTTPS POST of a form, on a worker thread: the server's certificate checked
// against the system's trusted authorities and the URL's host (Linux: Qt Network;
// Windows: WinHTTP), the whole exchange bounded by a deadline.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <atomic>
#include <string>
#include <string_view>

namespace afx {

// How long one request may take, from the connection to the response's last byte.
constexpr int kHttpsTimeoutMs = 15000;

enum class HttpsFailure {
    None,        // a response came (of any status)
    BadAddress,  // not an https URL with a host
    Connect,     // no connection to the host
    Certificate, // the handshake or the check of the server's certificate failed
    TimedOut,    // no whole response by the deadline
    Cancelled,   // the cancel flag was raised
    Failed,      // any other failure
};

struct HttpsRequest {
    std::string url;  // https://host[:port]/path
    CString formBody; // application/x-www-form-urlencoded; may carry secrets
    int nTimeoutMs = kHttpsTimeoutMs;
    // Looked at while the request runs; raised, the request ends soon after.
    const std::atomic<bool>* pCancel = nullptr;
    // Tests only: one more authority (PEM) to trust beside the system's. The
    // program never sets it.
    std::string extraAuthorityPem;
};

struct HttpsResponse {
    HttpsFailure failure = HttpsFailure::Failed;
    int nStatus = 0;
    CString body; // may carry secrets
};

// Blocks the calling thread (never the window's) until the response or the failure.
HttpsResponse HttpsPost(const HttpsRequest& request);

// A value for a form body or a query: unreserved bytes as they are, others as %XX
// (wiped as the value may be).
CString FormEncode(std::string_view value);

} // namespace afx
