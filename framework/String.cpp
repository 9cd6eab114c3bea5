#include "framework/String.h"

#include "framework/Resource.h"

#include <utility>

namespace afx {
namespace {

// The framework's own strings, in the words of the framework this one stands in
// for.
struct FrameworkString {
    UINT id;
    const char* text;
};
constexpr FrameworkString kFrameworkStrings[] = {
    {AFX_IDP_PARSE_INT, "Please enter an integer."},
    {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {AFX_IDP_SETTINGS_UNSAFE,
     "The settings were not saved. %1 is a link, or its folder belongs to another user "
     "or may be changed by other users."},
};

const char* FindFrameworkString(UINT id) {
    for (const FrameworkString& entry : kFrameworkStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

} // namespace

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        Wipe();
        m_data = other.m_data;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Wipe();
        m_data = std::move(other.m_data);
        other.Wipe(); // a short text was copied, its bytes still in other's own buffer
    }
    return *this;
}

void CString::Wipe() noexcept {
    // The spare bytes may hold an earlier, longer text: the whole buffer goes.
    m_data.resize(m_data.capacity());
    SecureWipe(m_data.data(), m_data.size());
    m_data.clear();
}

CString& CString::operator+=(const CString& other) {
    m_data += other.m_data;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text)
        m_data += text;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_data += ch;
    return *this;
}

BOOL CString::LoadString(UINT id) {
    // The program's table first: it may word the framework's own strings anew.
    const char* text = FindStringResource(id);
    if (!text)
        text = FindFrameworkString(id);
    m_data = text ? text : "";
    return text != nullptr;
}

} // namespace afx
