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

} // namespace afx
