// The application object: its name, its per-user settings store (the profile
// functions) and its main window.
//
// Linked, not chosen at run time: the profile functions and detail::ProgramFilePath are
// defined by afx_App's backend share (framework/<backend>/App.cpp) in the program and
// again by fake_App (tests/fakes/FakeApp.cpp) in the tests that link the fake in its
// place; the rest of CWinApp (framework/App.cpp) is the same in both.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <vector>

namespace afx {

class CWnd;

// One stored value as the store holds it. Missing also stands for a key path
// (on Linux: a settings file) that cannot be opened.
struct ProfileValue {
    enum class Type {
        Missing,
        Text,   // REG_SZ; on Linux a string
        Number, // REG_DWORD; on Linux a whole number
        Binary, // REG_BINARY; on Linux a byte array
        Other,  // any other type
    };
    Type type = Type::Missing;
    // Windows: the value's data. Linux: a text's UTF-8 bytes, a number's four
    // bytes least significant first, a byte array's bytes.
    std::vector<BYTE> data;
};

class CWinApp {
public:
    // Without a name, the application name is the program file's name without
    // its folder and extension.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // The program's start-up; its result tells whether an application message
    // loop should follow.
    virtual BOOL InitInstance();
    // After the start-up: the program's exit code. The base's is 0.
    virtual int ExitInstance();

    // The platform's standard look of dialog controls: nothing to do on either
    // backend. TRUE.
    BOOL Enable3dControlsStatic();

    // From now on the profile functions use the current user's store under this
    // company key and the application name. Before it, every access fails.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);

    // The value as text up to its first zero byte, whatever its type; a present
    // empty value is empty. The default when it is missing or the store fails.
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // The stored 32-bit number when the value holds exactly four bytes of data
    // (on Linux: a whole number within 32 bits, signed or not); the default otherwise.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

    // The value's type and data, read raw.
    ProfileValue GetProfileValue(LPCTSTR lpszSection, LPCTSTR lpszEntry);
    // Stores these bytes (none at all included) as a binary value, replacing a
    // value of another type of that name.
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const std::vector<BYTE>& bytes);

    // The entry point hands over the command line before the start-up runs.
    void SetCmdLine(LPCTSTR lpszCmdLine);

    LPCTSTR m_pszAppName;
    LPCTSTR m_pszRegistryKey = nullptr;
    // The command line after the program's name, as the platform gives it (on
    // Linux the arguments joined by blanks); empty when there is none.
    LPCTSTR m_lpCmdLine = "";
    CWnd* m_pMainWnd = nullptr;

private:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strCmdLine;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();

// The application name of a program file: its name without folder (after the
// last backslash, slash or colon) and without extension (from the name's last dot).
CString AppNameFromPath(const CString& path);

namespace detail {
// Supplied by the backend: the full path of the running program's file.
CString ProgramFilePath();
// Shared by the backends: the text of stored data up to its first zero byte,
// and the number held by exactly four bytes of data (least significant first).
CString TextOfData(const std::vector<BYTE>& data);
bool NumberOfData(const std::vector<BYTE>& data, UINT& number);
} // namespace detail

} // namespace afx
