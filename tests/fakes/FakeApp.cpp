/*
 * Plays the registry-backed profile functions of CWinApp against nested maps: section path, then
 * entry name, then a typed value. Reads and writes both reach their section through OpenSection,
 * and the three WriteProfile functions only encode their value and then share Write, which decides
 * on failure, logs and stores. Tests steer and inspect the same state through App, Store and
 * Section.
 */
#include "tests/fakes/FakeApp.h"

#include "tests/fakes/EventLog.h"

#include <string_view>

namespace fake {

AppState& App() {
    static AppState state;
    return state;
}

void ResetApp() {
    // Assigning a new state keeps references from App() valid, but pointers obtained from
    // Section() before the reset are dangling afterwards.
    App() = AppState{};
}

const ResetWithAll kResetApp(&ResetApp);

const std::map<std::string, afx::ProfileValue>* Section(const std::string& path) {
    // Looks with find, since operator[] would create the key that a test wants to prove absent.
    const auto it = App().keys.find(path);
    return it == App().keys.end() ? nullptr : &it->second;
}

void Store(const std::string& path, const std::string& entry, afx::ProfileValue value) {
    App().keys[path][entry] = std::move(value);
}

namespace {

using afx::ProfileValue;

std::string Text(const char* text) {
    return text ? text : "";
}

// The section's values, its key created as the registry's profile functions do;
// null when the store cannot be opened.
std::map<std::string, ProfileValue>* OpenSection(const afx::CWinApp& app, const char* section) {
    if (App().storeFails || !app.m_pszRegistryKey || !section)
        return nullptr;
    return &App().keys[Text(app.m_pszRegistryKey) + "\\" + Text(app.m_pszAppName) + "\\" +
                       Text(section)];
}

// Logged as the call with its section and entry, then the value's number (if any).
afx::BOOL Write(const afx::CWinApp& app, const char* section, const char* entry, ProfileValue value,
                std::string call, std::vector<long long> numbers, std::string shown) {
    // Opening comes before the check of failingWrites, so a write refused by name still leaves its
    // section key behind, just without the value.
    auto* values = OpenSection(app, section);
    const bool fails = !values || App().failingWrites.count(Text(entry)) != 0;
    Record(std::move(call), std::move(numbers), {Text(section), Text(entry)}, fails,
           shown + (fails ? " failed" : ""));
    if (fails)
        return afx::FALSE;
    (*values)[Text(entry)] = std::move(value);
    return afx::TRUE;
}

} // namespace

} // namespace fake

namespace afx {

namespace detail {

CString ProgramFilePath() {
    return CString(fake::App().programPath.c_str());
}

} // namespace detail

ProfileValue CWinApp::GetProfileValue(LPCTSTR lpszSection, LPCTSTR lpszEntry) {
    auto* values = fake::OpenSection(*this, lpszSection);
    if (!values)
        return {};
    const auto it = values->find(fake::Text(lpszEntry));
    return it == values->end() ? ProfileValue{} : it->second;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    const ProfileValue value = GetProfileValue(lpszSection, lpszEntry);
    // Only a missing value yields the default; a stored one goes through TextOfData whatever its
    // type, an empty text included.
    if (value.type == ProfileValue::Type::Missing)
        return CString(lpszDefault);
    return detail::TextOfData(value.data);
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    UINT number = 0;
    if (detail::NumberOfData(GetProfileValue(lpszSection, lpszEntry).data, number))
        return number;
    // A negative default comes back wrapped, so -1 reads as 4294967295.
    return static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    const std::string text = fake::Text(lpszValue);
    ProfileValue value{ProfileValue::Type::Text, {text.begin(), text.end()}};
    // The terminating zero belongs to the stored data: "abc" becomes four bytes, and an empty or
    // null text a single zero byte.
    value.data.push_back(0);
    return fake::Write(*this, lpszSection, lpszEntry, std::move(value), "WriteProfileString", {},
                       "WriteProfileString(" + fake::Text(lpszSection) + ", " +
                           fake::Text(lpszEntry) + ", \"" + text + "\")");
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    const auto number = static_cast<UINT>(nValue);
    ProfileValue value{ProfileValue::Type::Number, {}};
    // Least significant byte first: 420000 is 0x000668A0 and is stored as A0 68 06 00. The
    // unsigned copy makes a negative number shift as plain two's complement, so -1 gives four FF
    // bytes.
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<BYTE>((number >> shift) & 0xFFu));
    return fake::Write(*this, lpszSection, lpszEntry, std::move(value), "WriteProfileInt", {nValue},
                       "WriteProfileInt(" + fake::Text(lpszSection) + ", " + fake::Text(lpszEntry) +
                           ", " + std::to_string(nValue) + ")");
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry,
                                 const std::vector<BYTE>& bytes) {
    return fake::Write(*this, lpszSection, lpszEntry, {ProfileValue::Type::Binary, bytes},
                       "WriteProfileBinary", {static_cast<long long>(bytes.size())},
                       "WriteProfileBinary(" + fake::Text(lpszSection) + ", " +
                           fake::Text(lpszEntry) + ", " + std::to_string(bytes.size()) + " bytes)");
}

} // namespace afx
