// The system's 8-bit text: counted, copied by value, sent to the server byte for byte.
// A password passes through it: every buffer it lets go is wiped first.
#pragma once

#include "framework/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace afx {

// Overwrites count bytes in a way the compiler may not leave out as a dead store
// (Linux: sodium_memzero; Windows: SecureZeroMemory).
void SecureWipe(void* bytes, std::size_t count);
// Wipes kStackWipeBytes of the calling thread's stack below the caller's frame, where
// the frames of the functions it called left copies, and the vector registers that
// the C library's last copy of a short text went through: a later save of them (a
// call that the dynamic linker binds saves all of them) would put it on the stack.
constexpr std::size_t kStackWipeBytes = 32 * 1024;
// Copies up to this size go through vector registers alone.
constexpr std::size_t kRegisterCopyBytes = 256;
void SecureWipeStack();

// A character that a URL carries as it is (RFC 3986's unreserved): letters, digits
// and "- . _ ~".
constexpr bool IsUnreservedChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The value of a hexadecimal digit, either case; -1 for any other byte.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a and b hold the same letters, A to Z matching a to z and every other byte
// only itself: the names of protocols and options (a scheme, a header field, a
// charset) compare so, whatever the user's locale.
constexpr bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

namespace detail {

// Wipes each block before it is freed, so that a text's earlier buffers (left when
// it grows or is reassigned) keep none of it.
template <class T> struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>& /*other*/) noexcept {} // NOLINT: rebinding
    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count) noexcept {
        SecureWipe(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }
    friend bool operator==(const WipingAllocator&, const WipingAllocator&) { return true; }
};

} // namespace detail

class CString {
public:
    CString() = default;
    CString(const char* text) : m_data(text ? text : "") {} // NOLINT: MFC converts implicitly
    CString(const char* bytes, std::size_t length) : m_data(bytes, length) {}
    explicit CString(std::string_view bytes) : m_data(bytes) {}
    CString(const CString& other) = default;
    // A short text stays in other's own buffer: other's end wipes it.
    CString(CString&& other) noexcept = default;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    ~CString() { Wipe(); }

    int GetLength() const { return static_cast<int>(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Wiped, not only emptied.
    void Empty() { Wipe(); }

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
    // Every byte of the buffer, the text's and the spare ones, then empty.
    void Wipe() noexcept;

    std::basic_string<char, std::char_traits<char>, detail::WipingAllocator<char>> m_data;
};

} // namespace afx
