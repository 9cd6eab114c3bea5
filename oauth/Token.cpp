/*
 * Builds the form bodies for redeeming a code and for refreshing, posts them to the provider's
 * token endpoint and turns the reply into a TokenResult. RedeemCode and Refresh differ only in the
 * body: both go through Post, which translates transport failures and passes a received reply to
 * ReadTokenResponse. ErrorResult serves the sign-in's redirect as well, so an error code is
 * filtered and classified alike wherever it came from. No state is kept between calls.
 */
#include "oauth/Token.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace oauth {
namespace {

using nlohmann::json;

// Lifetimes beyond this are read as this: a provider's typo must not keep a token
// past its real end for days.
constexpr std::int64_t kLongestLifetimeSeconds = 24 * 3600;
// A provider that names no lifetime: the usual hour.
constexpr std::int64_t kDefaultLifetimeSeconds = 3600;
// The provider's error code is shown to the user: only its plain part, bounded.
constexpr std::size_t kErrorCodeChars = 64;

void Append(afx::CString& form, std::string_view name, std::string_view value) {
    if (!form.IsEmpty())
        form += '&';
    // Names go in as they are and must need no encoding; values may hold any character.
    form += afx::CString(name);
    form += '=';
    form += afx::FormEncode(value);
}

void AppendClient(afx::CString& form, const Client& client) {
    Append(form, "client_id", client.clientId);
    // An empty secret is left out altogether, not sent as an empty parameter.
    if (!client.clientSecret.IsEmpty())
        Append(form, "client_secret", client.clientSecret.View());
}

std::string PlainErrorCode(std::string_view code) {
    std::string plain;
    // The cut comes before the filter: characters dropped from the first 64 are not made up for by
    // later ones. "bad code!" becomes "badcode".
    for (const char c : code.substr(0, kErrorCodeChars))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.')
            plain += c;
    return plain;
}

Failure FromErrorCode(std::string_view code) {
    if (code == "access_denied")
        return Failure::Declined;
    if (code == "invalid_grant")
        return Failure::InvalidGrant;
    return Failure::ProviderError;
}

// expires_in as a number, or as the decimal text some providers send.
std::int64_t Lifetime(const json& value) {
    // Stays in force for any other JSON type and for text that is not a number to its end: "90"
    // gives 90, but "90s" gives 3600.
    std::int64_t seconds = kDefaultLifetimeSeconds;
    if (value.is_number_integer()) {
        seconds = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        seconds = static_cast<std::int64_t>(value.get<double>());
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        std::int64_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size())
            seconds = parsed;
    }
    // -5 becomes 0 and 90000 becomes 86400. CAccessToken::Set makes a token with lifetime 0 stale
    // at once.
    return std::clamp<std::int64_t>(seconds, 0, kLongestLifetimeSeconds);
}

Failure FromHttps(afx::HttpsFailure failure) {
    switch (failure) {
    case afx::HttpsFailure::None:
        return Failure::None;
    case afx::HttpsFailure::Connect:
        return Failure::Unreachable;
    case afx::HttpsFailure::Certificate:
        return Failure::Certificate;
    case afx::HttpsFailure::TimedOut:
        return Failure::TimedOut;
    case afx::HttpsFailure::Cancelled:
        return Failure::Cancelled;
    // These two have no counterpart in Failure and are reported like a failed connection.
    case afx::HttpsFailure::BadAddress:
    case afx::HttpsFailure::Failed:
        break;
    }
    return Failure::Unreachable;
}

TokenResult Post(const Client& client, afx::CString body, const std::atomic<bool>* pCancel) {
    afx::HttpsRequest request;
    request.url = client.tokenUrl;
    request.formBody = std::move(body);
    request.nTimeoutMs = client.nTokenTimeoutMs;
    request.pCancel = pCancel;
    request.extraAuthorityPem = client.extraAuthorityPem;
    const afx::HttpsResponse response = afx::HttpsPost(request);
    // Here no usable reply came at all. A status such as 400 is judged by ReadTokenResponse
    // instead, since its body may name the error.
    if (response.failure != afx::HttpsFailure::None) {
        TokenResult result;
        result.failure = FromHttps(response.failure);
        return result;
    }
    return ReadTokenResponse(response.nStatus, response.body.View());
}

} // namespace

afx::CString CodeRequestBody(const Client& client, std::string_view code,
                             std::string_view redirectUri, std::string_view verifier) {
    afx::CString form;
    Append(form, "grant_type", "authorization_code");
    Append(form, "code", code);
    // The provider compares this with the redirect_uri of the authorize request, so it must be the
    // same text, port included.
    Append(form, "redirect_uri", redirectUri);
    Append(form, "code_verifier", verifier);
    AppendClient(form, client);
    return form;
}

afx::CString RefreshRequestBody(const Client& client, std::string_view refreshToken) {
    afx::CString form;
    Append(form, "grant_type", "refresh_token");
    Append(form, "refresh_token", refreshToken);
    AppendClient(form, client);
    // Microsoft hands out a token for the first resource of the original scope
    // unless the refresh names it again.
    if (!client.scope.empty())
        Append(form, "scope", client.scope);
    return form;
}

TokenResult ErrorResult(std::string_view code) {
    TokenResult result;
    result.error = PlainErrorCode(code);
    // Classified after the filter, so "access_denied" followed by a stray line break still counts
    // as declined.
    result.failure = FromErrorCode(result.error);
    return result;
}

TokenResult ReadTokenResponse(int nStatus, std::string_view body) {
    TokenResult result;
    // The last argument turns exceptions off: a body that is not JSON, such as a proxy's HTML
    // page, gives a discarded value and is then judged by its status.
    const json answer = json::parse(body.begin(), body.end(), nullptr, false);
    const bool isObject = !answer.is_discarded() && answer.is_object();
    if (isObject) {
        // Looked at before the status, because it says more: a 400 with "invalid_grant" becomes
        // InvalidGrant, not the general ProviderError. An error text decides even under status 200
        // or 503.
        const auto error = answer.find("error");
        if (error != answer.end() && error->is_string())
            return ErrorResult(error->get_ref<const std::string&>());
    }
    if (nStatus >= 500) {
        result.failure = Failure::ServerError;
        return result;
    }
    if (nStatus != 200 || !isObject) {
        // A 200 whose body is no JSON object is a BadResponse; a 404 without an error text is a
        // ProviderError.
        result.failure = nStatus == 200 ? Failure::BadResponse : Failure::ProviderError;
        return result;
    }
    const auto access = answer.find("access_token");
    if (access == answer.end() || !access->is_string() ||
        access->get_ref<const std::string&>().empty())
        return result; // BadResponse
    const auto type = answer.find("token_type");
    // A reply without token_type is accepted. One that is present must read "bearer" in any case
    // of letters; a value that is not a string becomes empty text here and is refused.
    if (type != answer.end()) {
        std::string lower = type->is_string() ? type->get<std::string>() : std::string();
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower != "bearer")
            return result;
    }
    // Tokens are stored only after the checks above, so a failed result carries none.
    result.accessToken = afx::CString(access->get_ref<const std::string&>());
    const auto refresh = answer.find("refresh_token");
    // A missing refresh token is no failure; the member just stays as it was, and the caller has
    // to look.
    if (refresh != answer.end() && refresh->is_string())
        result.refreshToken = afx::CString(refresh->get_ref<const std::string&>());
    const auto expires = answer.find("expires_in");
    result.expiresIn = std::chrono::seconds(
        Lifetime(expires != answer.end() ? *expires : json(kDefaultLifetimeSeconds)));
    result.failure = Failure::None;
    return result;
}

TokenResult RedeemCode(const Client& client, std::string_view code, std::string_view redirectUri,
                       std::string_view verifier, const std::atomic<bool>* pCancel) {
    return Post(client, CodeRequestBody(client, code, redirectUri, verifier), pCancel);
}

TokenResult Refresh(const Client& client, std::string_view refreshToken,
                    const std::atomic<bool>* pCancel) {
    return Post(client, RefreshRequestBody(client, refreshToken), pCancel);
}

} // namespace oauth
