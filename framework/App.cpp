#include "framework/App.h"

#include <string_view>

namespace afx {

namespace {

CWinApp* theApp = nullptr;

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/:";
#else
constexpr std::string_view kSeparators = "/"; // Linux file names may hold '\' and ':'
#endif

} // namespace

CString AppNameFromPath(const CString& path) {
    std::string_view name = path.View();
    if (const auto slash = name.find_last_of(kSeparators); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Only a dot of the file name itself starts an extension: folders such as
    // ~/.local hold dots, Linux programs have no extension, and a name that is
    // all extension (".mobrik") is kept whole.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return CString(name);
}

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_strAppName(lpszAppName ? CString(lpszAppName)
                               : AppNameFromPath(detail::ProgramFilePath())) {
    m_pszAppName = m_strAppName;
    if (!theApp)
        theApp = this;
}

CWinApp::~CWinApp() {
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL CWinApp::Enable3dControlsStatic() {
    return TRUE;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
}

void CWinApp::SetCmdLine(LPCTSTR lpszCmdLine) {
    m_strCmdLine = lpszCmdLine;
    m_lpCmdLine = m_strCmdLine;
}

CWinApp* AfxGetApp() {
    return theApp;
}

namespace detail {

CString TextOfData(const std::vector<BYTE>& data) {
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    return CString(bytes.substr(0, bytes.find('\0')));
}

bool NumberOfData(const std::vector<BYTE>& data, UINT& number) {
    if (data.size() != 4)
        return false;
    number = static_cast<UINT>(data[0]) | (static_cast<UINT>(data[1]) << 8) |
             (static_cast<UINT>(data[2]) << 16) | (static_cast<UINT>(data[3]) << 24);
    return true;
}

} // namespace detail

} // namespace afx
