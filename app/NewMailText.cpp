#include "app/NewMailText.h"

#include "framework/Charsets.h"
#include "framework/DataExchange.h"
#include "res/Resource.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace afx;

namespace app {

namespace {

constexpr std::size_t kShortestLine = 8;

std::size_t CharCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// The first chars characters of valid UTF-8, "..." in place of the last three when
// it is longer.
std::string CutToChars(std::string_view utf8, std::size_t chars) {
    if (CharCount(utf8) <= chars)
        return std::string(utf8);
    constexpr std::string_view kEllipsis = "...";
    const std::size_t keep = chars > kEllipsis.size() ? chars - kEllipsis.size() : 0;
    std::size_t at = 0, count = 0;
    for (; at < utf8.size(); ++at)
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && count++ == keep)
            break;
    return std::string(utf8.substr(0, at)) + std::string(kEllipsis.substr(0, chars - keep));
}

std::string Format(UINT id, const std::string& first, const std::string& second = {}) {
    CString text;
    AfxFormatString2(text, id, Utf8ToText(first), Utf8ToText(second));
    return TextToUtf8(text.View());
}

} // namespace

CString NewMailText(int nNewMessages, const CString& strServer,
                    const std::vector<mailcheck::MailSender>& senders) {
    CString today;
    AfxFormatString2(today, res::IDS_NEW_MAIL_TEXT, std::to_string(nNewMessages).c_str(),
                     strServer);
    std::vector<std::string> lines;
    for (const auto& sender : senders) {
        if (lines.size() == kMaxSendersShown)
            break;
        if (!sender.strName.empty() && !sender.strSubject.empty())
            lines.push_back(Format(res::IDS_NEW_MAIL_SENDER, sender.strName, sender.strSubject));
        else if (!sender.strName.empty() || !sender.strSubject.empty())
            lines.push_back(sender.strName + sender.strSubject);
    }
    if (lines.empty())
        return today;

    std::string text = TextToUtf8(today.View());
    const int more = nNewMessages - static_cast<int>(std::min<std::size_t>(
                                        kMaxSendersShown, static_cast<std::size_t>(nNewMessages)));
    const std::string moreLine =
        more > 0 ? Format(res::IDS_NEW_MAIL_MORE, std::to_string(more)) : std::string();
    // What the lines share, after the first line, the "more" line and a line break each.
    std::size_t fixed = CharCount(text) + lines.size();
    if (!moreLine.empty())
        fixed += 1 + CharCount(moreLine);
    const std::size_t room = fixed < kMaxNotificationChars ? kMaxNotificationChars - fixed : 0;
    // Each line its share; what a short one leaves goes to the lines after it.
    std::size_t left = room;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t share = left / (lines.size() - i);
        // Too little room to say anything: the line is left out.
        lines[i] = share < kShortestLine ? std::string() : CutToChars(lines[i], share);
        left -= CharCount(lines[i]);
    }
    for (const auto& line : lines)
        if (!line.empty())
            text += "\n" + line;
    if (!moreLine.empty())
        text += "\n" + moreLine;
    return Utf8ToText(CutToChars(text, kMaxNotificationChars));
}

} // namespace app
