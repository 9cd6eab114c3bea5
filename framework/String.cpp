#include "framework/String.h"

#include "res/Strings.h"

namespace afx {

CString CString::Left(int count) const {
    if (count <= 0)
        return {};
    return CString(std::string_view(m_data).substr(0, static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
    if (first <= 0)
        return *this;
    if (static_cast<std::size_t>(first) >= m_data.size())
        return {};
    return CString(std::string_view(m_data).substr(static_cast<std::size_t>(first)));
}

int CString::Find(char ch, int start) const {
    if (start < 0)
        start = 0;
    const auto at = m_data.find(ch, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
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
    const char* text = res::FindString(id);
    m_data = text ? text : "";
    return text != nullptr;
}

} // namespace afx
