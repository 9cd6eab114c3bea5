/*
 * Runs a browser sign-in across two threads. Start prepares a Job on the window's thread, opens
 * the listener and then the browser, and hands the Job to a worker that waits for the redirect and
 * redeems the code. Both sides hold the Job by shared_ptr, so it outlives a CSignIn that lets its
 * worker go. The worker fills in the result, and the window takes it after the numbered message.
 */
#include "oauth/SignIn.h"

#include "oauth/Authorize.h"
#include "oauth/Pkce.h"

#include "framework/Launch.h"
#include "framework/Redirect.h"
#include "res/Resource.h"

#include <string>

namespace oauth {

struct CSignIn::Job {
    Client client;
    Pkce pkce;
    std::string state;
    std::string redirectUri;
    std::string page;
    afx::CRedirectListener listener;
    std::atomic<bool> cancelled{false};
    TokenResult result; // the worker's until its message is posted
    bool taken = false; // the window's

    void Run() {
        const afx::RedirectResult back = listener.Wait(state, page, client.signInTimeout);
        listener.Close();
        switch (back.outcome) {
        case afx::RedirectOutcome::Answered:
            break;
        case afx::RedirectOutcome::TimedOut:
            result.failure = Failure::TimedOut;
            return;
        case afx::RedirectOutcome::Cancelled:
            result.failure = Failure::Cancelled;
            return;
        case afx::RedirectOutcome::Failed:
            result.failure = Failure::NoListener;
            return;
        }
        if (!back.error.empty()) {
            result = ErrorResult(back.error);
            return;
        }
        if (back.code.IsEmpty()) {
            result.failure = Failure::BadResponse;
            return;
        }
        result =
            RedeemCode(client, back.code.View(), redirectUri, pkce.verifier.View(), &cancelled);
        // The verifier serves one exchange only, whether that succeeded or not.
        pkce.verifier.Empty();
    }

    void Cancel() {
        // The flag is for the token request, the listener's Cancel for the wait before it. The
        // caller cannot know which one the worker is in, so both are told.
        cancelled = true;
        listener.Cancel();
    }
};

CSignIn::~CSignIn() {
    Cancel();
    m_worker.Detach();
}

Failure CSignIn::Start(const Client& client, std::string_view loginHint, afx::HWND hWnd) {
    if (client.clientId.empty())
        return Failure::NoClientId;
    Cancel();
    m_worker.Detach();
    m_job.reset();
    ++m_nNumber;

    auto job = std::make_shared<Job>();
    job->client = client;
    job->pkce = MakePkce();
    job->state = RandomToken();
    if (job->pkce.verifier.IsEmpty() || job->state.empty())
        return Failure::NoRandom;
    // The port is known only once the listener is open, so the redirect URI and the authorize URL
    // can be built only after this.
    if (!job->listener.Open())
        return Failure::NoListener;
    job->redirectUri = RedirectUri(job->listener.GetPort());
    job->page = ClosingPage();
    const std::string url =
        AuthorizeUrl(client, job->redirectUri, job->state, job->pkce.challenge, loginHint);
    // The port listens already: the browser's way back waits in its queue until
    // the worker accepts it.
    if (!afx::OpenWebAddress(url.c_str()))
        return Failure::NoBrowser;
    if (!m_worker.Start([job] { job->Run(); }, hWnd, res::WM_SIGN_IN_DONE, m_nNumber))
        return Failure::NoListener;
    // Set only once the worker runs: after a failed Start, Cancel and TakeResult find no job.
    m_job = std::move(job);
    return Failure::None;
}

void CSignIn::Cancel() {
    if (m_job)
        m_job->Cancel();
}

TokenResult CSignIn::TakeResult(afx::WPARAM nNumber) {
    TokenResult result;
    result.failure = Failure::Cancelled;
    if (!m_job || nNumber != m_nNumber || m_job->taken)
        return result;
    // The worker has returned: its message came.
    m_worker.Join(0);
    m_job->taken = true;
    result = std::move(m_job->result);
    // The user may cancel after the exchange succeeded but before the message is handled; the
    // tokens are then dropped. A result that failed by itself keeps its own reason.
    if (m_job->cancelled && result.failure == Failure::None) {
        result = TokenResult();
        result.failure = Failure::Cancelled;
    }
    return result;
}

} // namespace oauth
