// Data protection for the current user: bytes sealed so that only the same user
// account can open them again.
#pragma once

#include "framework/Types.h"

#include <optional>
#include <vector>

namespace afx {

// The protected form of bytes, or nothing when protection is not available.
std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes);
// The bytes again, or nothing when the block is damaged, belongs to another
// user, or protection is not available.
std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block);

// Why a block did not open: for good (damaged, another user's, its key gone), or
// for now (nothing serves the key, or the key is locked away and was not
// unlocked), so that the same block may open later.
enum class UnprotectFailure { None, ForGood, ForNow };

// Unprotect that tells why it failed. With bMayAsk false it never waits on the
// user (a prompt to unlock the key): a key that needs one fails for now.
std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, BOOL bMayAsk,
                                           UnprotectFailure* pFailure);

} // namespace afx
