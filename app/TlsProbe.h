// Whether a server that the form names without TLS answers on the POP3S port with a
// certificate valid for its name, so that the form can offer that address. Asked on
// a worker thread; the window's thread starts it and takes its word
// (WM_TLS_PROBE_DONE). Only the window's thread calls in.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"
#include "framework/Worker.h"

#include <memory>

namespace afx {
class CWnd;
}

namespace app {

class CTlsProbe {
public:
    // The port of POP3 over TLS from the first byte (RFC 8314).
    static constexpr afx::UINT kPop3sPort = 995;

    // The window that is told; the port asked (a test's own server: another).
    explicit CTlsProbe(afx::CWnd& window, afx::UINT nPort = kPop3sPort);
    // A probe still asking is stopped; its thread is given a moment to let go.
    ~CTlsProbe();
    CTlsProbe(const CTlsProbe&) = delete;
    CTlsProbe& operator=(const CTlsProbe&) = delete;

    // Asks the host, unless it was asked already; a probe of another host still
    // asking is stopped and its answer never taken.
    void Start(const afx::CString& strHost);
    // WM_TLS_PROBE_DONE (wParam: the probe's number). TRUE when it was the latest
    // probe's, whatever it found.
    afx::BOOL OnDone(afx::WPARAM wParam);
    // The host answered on the port with a valid certificate.
    afx::BOOL IsSecure(const afx::CString& strHost) const;

    struct Job; // one probe, shared with its worker thread

private:
    afx::CWnd& m_window;
    afx::UINT m_nPort;
    afx::CString m_strAsked;  // the host of the latest probe
    afx::CString m_strSecure; // the host that answered securely
    afx::WPARAM m_nNumber = 0;
    std::shared_ptr<Job> m_job;
    afx::CWorkerThread m_worker;
};

} // namespace app
