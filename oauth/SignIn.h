// The whole sign-in at a provider: the browser opened at its page on the window's
// thread, then on a worker the wait for the browser's way back and the exchange of
// the code for tokens; the window hears the end by res::WM_SIGN_IN_DONE and never
// waits for it.
#pragma once

#include "oauth/Client.h"
#include "oauth/Token.h"

#include "framework/Types.h"
#include "framework/Worker.h"

#include <memory>
#include <string_view>

namespace oauth {

class CSignIn {
public:
    CSignIn() = default;
    // A sign-in under way is cancelled and let go.
    ~CSignIn();
    CSignIn(const CSignIn&) = delete;
    CSignIn& operator=(const CSignIn&) = delete;

    // On the window's thread: starts a sign-in (cancelling one under way) and opens
    // the browser at the provider's page, the user's name as the login hint. Its end
    // comes as res::WM_SIGN_IN_DONE to hWnd, wParam GetNumber(). Failure::None when
    // it started; otherwise nothing runs and no message comes.
    Failure Start(const Client& client, std::string_view loginHint, afx::HWND hWnd);
    // The number of the latest sign-in that Start began.
    afx::WPARAM GetNumber() const { return m_nNumber; }
    bool IsRunning() const { return m_worker.IsRunning() != 0; }
    // Returns at once; the sign-in's message follows soon with Failure::Cancelled.
    void Cancel();
    // For the message of sign-in nNumber: its result, once. A message of an earlier
    // sign-in (or one taken already) gives Failure::Cancelled.
    TokenResult TakeResult(afx::WPARAM nNumber);

    struct Job; // shared by this object and its worker
private:
    afx::CWorkerThread m_worker;
    std::shared_ptr<Job> m_job;
    afx::WPARAM m_nNumber = 0;
};

} // namespace oauth
