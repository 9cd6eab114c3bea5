#include "framework/String.h"

#include "framework/win32/Win32.h"

namespace afx {

void SecureWipe(void* bytes, std::size_t count) {
    if (bytes && count)
        ::SecureZeroMemory(bytes, count);
}

} // namespace afx
