#include "res/Strings.h"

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
    {AFX_IDP_PARSE_INT, "Geben Sie bitte eine ganze Zahl ein."},
    {AFX_IDP_PARSE_INT_RANGE, "Geben Sie bitte eine ganze Zahl zwischen %1 und %2 ein."},
};

} // namespace

const char* FindString(unsigned id) {
    for (const auto& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

} // namespace res
