/*
 * Holds one token and the moment from which it counts as stale.
 */
#include "oauth/AccessToken.h"

#include <algorithm>

namespace oauth {

void CAccessToken::Set(afx::CString token, std::chrono::seconds lifetime, Clock::time_point now) {
    m_token = std::move(token);
    // A 3600 s token turns stale after 3300 s, a 60 s one after 30 s.
    m_refreshAt = now + lifetime - std::min<std::chrono::seconds>(kRefreshBefore, lifetime / 2);
}

void CAccessToken::Forget() {
    m_token.Empty();
    m_refreshAt = {};
}

bool CAccessToken::IsFresh(Clock::time_point now) const {
    return !m_token.IsEmpty() && now < m_refreshAt;
}

} // namespace oauth
