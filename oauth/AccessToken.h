// The access token in memory, with its end: refreshed shortly before it expires,
// never at every check (providers revoke refresh tokens used too often).
#pragma once

#include "framework/String.h"

#include <chrono>

namespace oauth {

// How long before its end a token is refreshed; a shorter lifetime is refreshed
// after half of it.
constexpr std::chrono::seconds kRefreshBefore = std::chrono::minutes(5);

class CAccessToken {
public:
    using Clock = std::chrono::steady_clock;

    void Set(afx::CString token, std::chrono::seconds lifetime, Clock::time_point now);
    void Forget();
    // A token that may be used at `now` without a refresh first.
    bool IsFresh(Clock::time_point now) const;
    const afx::CString& Get() const { return m_token; }

private:
    afx::CString m_token;
    Clock::time_point m_refreshAt{};
};

} // namespace oauth
