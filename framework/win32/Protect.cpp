// DPAPI for the current user: no description, no additional entropy (the name is
// not bound: the stored blocks keep their form), never a prompt.
#include "framework/Protect.h"

#include "framework/win32/Win32.h"

#include <wincrypt.h>
// dpapi.h uses the types of wincrypt.h.
#include <dpapi.h>

namespace afx {

namespace {

std::optional<std::vector<BYTE>> Run(const std::vector<BYTE>& bytes, bool protect) {
    static BYTE none = 0;
    DATA_BLOB in{static_cast<DWORD>(bytes.size()),
                 bytes.empty() ? &none : const_cast<BYTE*>(bytes.data())};
    DATA_BLOB out{};
    const BOOL ok = protect ? ::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &out)
                            : ::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                   CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok)
        return std::nullopt;
    std::vector<BYTE> result(out.pbData, out.pbData + out.cbData);
    if (!protect)
        ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return result;
}

} // namespace

std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes, LPCTSTR /*lpszName*/) {
    return Run(bytes, true);
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR /*lpszName*/) {
    return Run(block, false);
}

// DPAPI asks nobody, and its key is the user's logon: a block that does not open
// now never will.
std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR /*lpszName*/,
                                           BOOL /*bMayAsk*/, UnprotectFailure* pFailure) {
    auto bytes = Run(block, false);
    if (pFailure)
        *pFailure = bytes ? UnprotectFailure::None : UnprotectFailure::ForGood;
    return bytes;
}

} // namespace afx
