// The profile functions over the registry: HKEY_CURRENT_USER\software\<company
// key>\<application name>\<section>. "software" is only opened; the three keys
// below it are created whenever they are missing, on every access.
#include "framework/App.h"

#include "framework/win32/Win32.h"

namespace afx {

namespace detail {

// Returns the full path of the running executable, or an empty string when Windows reports a
// failure. The buffer starts at MAX_PATH and doubles until the path fits.
CString ProgramFilePath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return CString();
        // A path that was cut short comes back with a length equal to the buffer's size, so only a
        // smaller length proves it whole. With 260 bytes, 259 characters fit; a longer path goes
        // round again with 520.
        if (length < path.size())
            return CString(path.data(), length);
        path.resize(path.size() * 2); // cut short: try a larger buffer
    }
}

} // namespace detail

namespace {

constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

// Owns one open key.
class Key {
public:
    Key() = default;
    // A copy would close the same handle a second time, so a key can only be passed by reference.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    // For calls that store a handle through a pointer. Use it on an empty Key only: the handle is
    // written over m_key without closing one already held.
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

private:
    HKEY m_key = nullptr;
};

// Opens the key if it exists and creates it otherwise. Both count as success, so disposition is
// received but not looked at.
bool CreateSubKey(HKEY parent, const char* name, Key& key) {
    DWORD disposition = 0;
    return ::RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr,
                             key.Out(), &disposition) == ERROR_SUCCESS;
}

// Opens the section's key, creating the company, application and section keys.
bool OpenSection(const CWinApp& app, LPCTSTR section, Key& sectionKey) {
    if (!app.m_pszRegistryKey || !*app.m_pszAppName || !section)
        return false; // an empty name would put the values into the company key itself
    // These parents close on return, after a failure halfway too. The section's handle stays
    // usable, since an open registry key does not depend on its parent's handle.
    Key software, company, application;
    return ::RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, kAccess, software.Out()) ==
               ERROR_SUCCESS &&
           CreateSubKey(software.Get(), app.m_pszRegistryKey, company) &&
           CreateSubKey(company.Get(), app.m_pszAppName, application) &&
           CreateSubKey(application.Get(), section, sectionKey);
}

// Types without a counterpart here, such as REG_EXPAND_SZ or REG_QWORD, become Other, so a caller
// can still tell them from a missing value.
ProfileValue::Type TypeOf(DWORD type) {
    switch (type) {
    case REG_SZ:
        return ProfileValue::Type::Text;
    case REG_DWORD:
        return ProfileValue::Type::Number;
    case REG_BINARY:
        return ProfileValue::Type::Binary;
    default:
        return ProfileValue::Type::Other;
    }
}

// Shared by the three Write functions. The size is in bytes and, for REG_SZ, has to include the
// closing NUL. FALSE means that a key could not be opened or the value not stored.
BOOL SetValue(const CWinApp& app, LPCTSTR section, LPCTSTR entry, DWORD type, const BYTE* data,
              std::size_t size) {
    Key key;
    if (!OpenSection(app, section, key))
        return FALSE;
    static const BYTE none = 0; // some registries refuse a null pointer even for no data
    return ::RegSetValueExA(key.Get(), entry, 0, type, size ? data : &none,
                            static_cast<DWORD>(size)) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

} // namespace

// Reads an entry of whatever type as raw bytes plus its type; GetProfileString and GetProfileInt
// convert the bytes. On failure the result keeps its initial type and has no data.
ProfileValue CWinApp::GetProfileValue(LPCTSTR lpszSection, LPCTSTR lpszEntry) {
    ProfileValue value;
    Key key;
    if (!OpenSection(*this, lpszSection, key))
        return value;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Without a buffer this only asks for the size. A missing entry fails here and skips the loop.
    LONG result = ::RegQueryValueExA(key.Get(), lpszEntry, nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; ask again until the buffer holds it.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        // After ERROR_MORE_DATA, size holds what is needed now: if 4 bytes were announced and the
        // value has grown to 10, the next round reads with 10.
        value.data.resize(size);
        result = ::RegQueryValueExA(key.Get(), lpszEntry, nullptr, &type,
                                    size ? value.data.data() : nullptr, &size);
        if (result == ERROR_SUCCESS) {
            // The value may also have shrunk since its size was asked; this drops the unused tail.
            value.data.resize(size);
            value.type = TypeOf(type);
            return value;
        }
    }
    // A read that failed after the resize would otherwise hand out filler bytes as data.
    value.data.clear();
    return value;
}

// The default stands in only for a missing value. One that exists, even empty or of another type,
// goes through TextOfData.
CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    const ProfileValue value = GetProfileValue(lpszSection, lpszEntry);
    if (value.type == ProfileValue::Type::Missing)
        return CString(lpszDefault);
    return detail::TextOfData(value.data);
}

// The stored type is not checked: NumberOfData decides from the bytes alone, and the default is
// used when it refuses them. A negative default comes back as its unsigned pattern, -1 as
// 4294967295.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    UINT number = 0;
    if (detail::NumberOfData(GetProfileValue(lpszSection, lpszEntry).data, number))
        return number;
    return static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    // The local copy keeps the bytes alive until SetValue returns. The NUL is stored too, so "abc"
    // takes 4 bytes.
    const CString text(lpszValue);
    return SetValue(*this, lpszSection, lpszEntry, REG_SZ,
                    reinterpret_cast<const BYTE*>(text.GetString()),
                    static_cast<std::size_t>(text.GetLength()) + 1);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    // Negative numbers keep their bit pattern: -1 is stored as 0xFFFFFFFF.
    const auto number = static_cast<DWORD>(nValue);
    return SetValue(*this, lpszSection, lpszEntry, REG_DWORD,
                    reinterpret_cast<const BYTE*>(&number), sizeof number);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry,
                                 const std::vector<BYTE>& bytes) {
    // An empty vector stores a value of zero length, which still exists for later reads.
    return SetValue(*this, lpszSection, lpszEntry, REG_BINARY, bytes.data(), bytes.size());
}

} // namespace afx
