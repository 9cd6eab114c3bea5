/*
 * Looks up the prompt's text, then leaves showing it to the text overload.
 */
#include "framework/MessageBox.h"

#include "framework/String.h"

namespace afx {

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType);
}

} // namespace afx
