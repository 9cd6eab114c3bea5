#include "app/TlsProbe.h"

#include "framework/Socket.h"
#include "framework/Wnd.h"
#include "res/Resource.h"

using namespace afx;

namespace app {

namespace {
// How long the program's end waits for a probe's thread to let go, in milliseconds.
constexpr DWORD kLetGoMs = 500;
} // namespace

struct CTlsProbe::Job {
    CString strHost;
    UINT nPort = 0;
    CSocket socket;
    BOOL bSecure = FALSE;

    // The certificate is checked as a check's is: its authority, its dates, the name.
    void Run() {
        if (!socket.Create())
            return;
        if (socket.Connect(strHost, nPort)) {
            socket.StartDeadline();
            bSecure = socket.StartTls(strHost);
        }
        socket.Close();
    }
};

CTlsProbe::CTlsProbe(CWnd& window, UINT nPort) : m_window(window), m_nPort(nPort) {}

CTlsProbe::~CTlsProbe() {
    if (!m_job)
        return;
    m_job->socket.Abort();
    m_worker.Join(kLetGoMs);
}

void CTlsProbe::Start(const CString& strHost) {
    if (strHost.IsEmpty() || strHost == m_strAsked)
        return;
    if (m_job) {
        m_job->socket.Abort();
        m_job.reset();
        m_worker.Detach();
    }
    m_strAsked = strHost;
    auto job = std::make_shared<Job>();
    job->strHost = strHost;
    job->nPort = m_nPort;
    ++m_nNumber;
    if (m_worker.Start([job] { job->Run(); }, m_window.GetSafeHwnd(), res::WM_TLS_PROBE_DONE,
                       m_nNumber))
        m_job = job;
}

BOOL CTlsProbe::OnDone(WPARAM wParam) {
    if (!m_job || wParam != m_nNumber)
        return FALSE;
    // The worker wrote its finding before it said so; joining orders the read after.
    m_worker.Join(0);
    if (m_job->bSecure)
        m_strSecure = m_job->strHost;
    m_job.reset();
    m_worker.Detach();
    return TRUE;
}

BOOL CTlsProbe::IsSecure(const CString& strHost) const {
    return !strHost.IsEmpty() && strHost == m_strSecure ? TRUE : FALSE;
}

} // namespace app
