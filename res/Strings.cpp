#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Resource.h"

namespace res {

namespace {

struct StringEntry {
    unsigned id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX, "Inf&o " RES_UUML "ber Mobrik..."},
    {IDS_NEW_MAIL_TITLE, kMainCaption},
    {IDS_NEW_MAIL_TEXT, "%1 new message(s) on %2"},
    {IDS_NEW_MAIL_SENDER, "%1: %2"},
    {IDS_NEW_MAIL_MORE, "and %1 more"},
    {IDS_TIP_MESSAGES, "Mobrik - %1 messages, checked %2"},
    {IDS_TIP_ONE_MESSAGE, "Mobrik - 1 message, checked %2"},
    {IDS_TIP_OFFLINE, "Mobrik - Offline"},
    {IDS_TIP_FAILED, "Mobrik - %1 (%2)"},
    // The framework's own messages, in the program's language.
    {afx::AFX_IDP_PARSE_INT, "Geben Sie bitte eine ganze Zahl ein."},
    {afx::AFX_IDP_PARSE_INT_RANGE, "Geben Sie bitte eine ganze Zahl zwischen %1 und %2 ein."},
};

} // namespace
} // namespace res

const char* afx::FindStringResource(UINT nID) {
    for (const auto& entry : res::kStrings)
        if (entry.id == nID)
            return entry.text;
    return nullptr;
}
