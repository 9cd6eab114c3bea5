#include "framework/Charsets.h"

#include "framework/win32/Win32.h"

#include <cctype>
#include <charconv>
#include <string>

namespace afx {

namespace {

bool StartsWith(const std::string& name, std::string_view start) {
    return name.compare(0, start.size(), start) == 0;
}

// The number after a prefix, when the rest of the name is digits alone.
int NumberAfter(const std::string& name, std::string_view prefix) {
    if (!StartsWith(name, prefix) || name.size() == prefix.size())
        return -1;
    int number = -1;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + prefix.size(), end, number);
    return ec == std::errc() && ptr == end ? number : -1;
}

// The code page of a set's IANA name (or a common alias); 0 for one Windows lacks.
UINT CodePageOf(std::string_view charset) {
    std::string name;
    for (const char ch : charset)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int part = NumberAfter(name, "iso-8859-");
    if (part < 0)
        part = NumberAfter(name, "iso8859-");
    if ((part >= 1 && part <= 9) || part == 13 || part == 15)
        return static_cast<UINT>(28590 + part);
    if (name == "latin1")
        return 28591;
    int windows = NumberAfter(name, "windows-");
    if (windows < 0)
        windows = NumberAfter(name, "cp");
    if (windows >= 1250 && windows <= 1258)
        return static_cast<UINT>(windows);
    if (name == "koi8-r")
        return 20866;
    if (name == "koi8-u")
        return 21866;
    return 0;
}

std::wstring ToWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    // No best fit: a letter the code page lacks shows as "?", never as a look-alike.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    const int length =
        ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
    if (length <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, fallback,
                          nullptr);
    return bytes;
}

} // namespace

bool PlatformCharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8) {
    const UINT codePage = CodePageOf(charset);
    if (codePage == 0 || !::IsValidCodePage(codePage))
        return false;
    utf8 = FromWide(CP_UTF8, ToWide(codePage, bytes));
    return true;
}

CString Utf8ToText(std::string_view utf8) {
    return CString(std::string_view(FromWide(CP_ACP, ToWide(CP_UTF8, utf8))));
}

std::string TextToUtf8(std::string_view text) {
    return FromWide(CP_UTF8, ToWide(CP_ACP, text));
}

} // namespace afx
