// The Win32 backend's in-memory dialog templates. Internal to framework/win32.
#pragma once

#include "res/Dialogs.h"

#include <cstdint>
#include <vector>

namespace afx::win32 {

// The template in the platform's binary form: DLGTEMPLATEEX with its items for
// an extended template, else DLGTEMPLATE; texts converted from the ANSI code
// page. The buffer's start is DWORD-aligned, as DialogBoxIndirectParam needs.
std::vector<std::uint32_t> BuildDialogTemplate(const res::DialogTemplate& dialogTemplate);

} // namespace afx::win32
