#include "framework/String.h"

#include <cstring>

namespace afx {

// Out of line, so that its frame lies below the caller's, where the callee's were.
[[gnu::noinline]] void SecureWipeStack() {
    unsigned char stack[kStackWipeBytes];
    SecureWipe(stack, sizeof stack);
    // The C library's copy of a short text goes through vector registers that keep
    // it until the next such copy; a copy of wiped bytes of the same size replaces it.
    static void* (*volatile copy)(void*, const void*, std::size_t) = std::memcpy;
    copy(stack, stack + kRegisterCopyBytes, kRegisterCopyBytes);
}

} // namespace afx
