// The system's 8-bit text: counted, copied by value, sent to the server byte for byte.
#pragma once

#include "framework/Types.h"

#include <string>
#include <string_view>

namespace afx {

class CString {
public:
    CString() = default;
    CString(const char* text) : m_data(text ? text : "") {} // NOLINT: MFC converts implicitly
    CString(const char* bytes, std::size_t length) : m_data(bytes, length) {}
    explicit CString(std::string_view bytes) : m_data(bytes) {}

    int GetLength() const { return static_cast<int>(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty(); }
    void Empty() { m_data.clear(); }

    // NUL-terminated view, as MFC's LPCTSTR conversion.
    operator LPCTSTR() const { return m_data.c_str(); } // NOLINT: MFC converts implicitly
    const char* GetString() const { return m_data.c_str(); }
    std::string_view View() const { return m_data; }

    char operator[](int index) const { return m_data[static_cast<std::size_t>(index)]; }

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    friend CString operator+(CString left, const CString& right) { return left += right; }
    friend CString operator+(CString left, const char* right) { return left += right; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_data == b.m_data; }
    friend bool operator==(const CString& a, const char* b) { return a.m_data == (b ? b : ""); }

    // The string table entry of that id; empty when there is none.
    BOOL LoadString(UINT id);

private:
    std::string m_data;
};

} // namespace afx
