// The Win32 backend's in-memory dialog templates. Internal to framework/win32.
#pragma once

#include "framework/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace afx::win32 {

// The template in the platform's binary form: DLGTEMPLATEEX with its items for
// an extended template, else DLGTEMPLATE; texts converted from the ANSI code
// page. The buffer's start is DWORD-aligned, as DialogBoxIndirectParam needs.
// The font is the template's (DialogFace), the controls as wide as
// FittedWidths makes them.
std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate);

// The face of a template's font where the system has it; else the face of the
// system's message font, at the template's size.
std::string DialogFace(const char* templateFace);

// The width of each of the template's controls, in dialog units, with the
// dialog's font of that face: the template's, or wider where a text would not
// fit in one line (each system draws a face a little differently), as far as
// the dialog's edge and the next control on its right allow.
std::vector<short> FittedWidths(const DialogTemplate& dialogTemplate, const std::string& face);

} // namespace afx::win32
