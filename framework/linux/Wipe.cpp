#include "framework/String.h"

#include <sodium.h>

namespace afx {

void SecureWipe(void* bytes, std::size_t count) {
    if (bytes && count)
        sodium_memzero(bytes, count);
}

} // namespace afx
