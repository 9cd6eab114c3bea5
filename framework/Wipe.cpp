#include "framework/String.h"

#include <cstring>

namespace afx {

// Out of line, so that its frame lies below the caller's, where the callee's were.
[[gnu::noinline]] void SecureWipeStack() {
    unsigned char stack[kStackWipeBytes];
    SecureWipe(stack, sizeof stack);
    // A copy of wiped bytes goes through the same registers as the last one did.
    static void* (*volatile copy)(void*, const void*, std::size_t) = std::memcpy;
    copy(stack, stack + kRegisterCopyBytes, kRegisterCopyBytes);
}

} // namespace afx
