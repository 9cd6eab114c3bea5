/*
 * Builds the three texts of a browser sign-in: the loopback redirect address, the provider's
 * authorize URL and the closing HTML page. Query values are form-encoded as they are appended;
 * page texts come from string resources and are escaped before they enter the markup.
 */
#include "oauth/Authorize.h"

#include "res/Resource.h"

namespace oauth {
namespace {

void Append(std::string& url, std::string_view name, std::string_view value) {
    // An endpoint that already carries a query is extended with '&' and gets no second '?'.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += name;
    url += '=';
    url += afx::FormEncode(value).View();
}

// Quotes pass through unchanged, so the result fits text between tags, not attribute values.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Text(unsigned id) {
    afx::CString text;
    text.LoadString(id);
    return Escaped(text.View());
}

} // namespace

std::string RedirectUri(unsigned nPort) {
    return "http://127.0.0.1:" + std::to_string(nPort) + "/";
}

std::string AuthorizeUrl(const Client& client, std::string_view redirectUri, std::string_view state,
                         std::string_view challenge, std::string_view loginHint) {
    std::string url = client.authorizeUrl;
    Append(url, "response_type", "code");
    Append(url, "client_id", client.clientId);
    Append(url, "redirect_uri", redirectUri);
    Append(url, "scope", client.scope);
    Append(url, "state", state);
    Append(url, "code_challenge", challenge);
    Append(url, "code_challenge_method", "S256");
    if (!loginHint.empty())
        Append(url, "login_hint", loginHint);
    if (!client.authorizeExtra.empty()) {
        // Joined by hand because Append would encode the text's own '=' and '&'. The parameters
        // above have already put a '?' in the URL.
        url += '&';
        url += client.authorizeExtra;
    }
    return url;
}

std::string ClosingPage() {
    const std::string title = Text(res::IDS_SIGN_IN_PAGE_TITLE);
    return "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" + title +
           "</h1><p>" + Text(res::IDS_SIGN_IN_PAGE_TEXT) + "</p></body></html>\n";
}

} // namespace oauth
