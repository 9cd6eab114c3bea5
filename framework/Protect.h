// Data protection for the current user: bytes sealed so that only the same user
// account can open them again.
//
// Linked, not chosen at run time: every function declared here is defined by
// afx_Protect (framework/<backend>/Protect.cpp) in the program and again by
// fake_Protect (tests/fakes/FakeProtect.cpp) in the tests that link the fake in its
// place.
#pragma once

#include "framework/Types.h"

#include <optional>
#include <vector>

namespace afx {

// lpszName is the name of the value that holds the block: on Linux the block opens
// under that name alone, so that it cannot stand in for another value. Windows
// ignores it (DPAPI's block as stored, without additional entropy).

// The protected form of bytes, or nothing when protection is not available.
std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes, LPCTSTR lpszName);
// The bytes again, or nothing when the block is damaged, belongs to another
// user or another value's name, or protection is not available. Blocks of the
// earlier form (Linux: version 1, bound to no name) still open.
std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName);

// Why a block did not open: for good (damaged, another user's, its key gone), or
// for now (nothing serves the key, or the key is locked away and was not
// unlocked), so that the same block may open later.
enum class UnprotectFailure { None, ForGood, ForNow };

// Unprotect that tells why it failed. With bMayAsk false it never waits on the
// user (a prompt to unlock the key): a key that needs one fails for now.
std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName,
                                           BOOL bMayAsk, UnprotectFailure* pFailure);

} // namespace afx
