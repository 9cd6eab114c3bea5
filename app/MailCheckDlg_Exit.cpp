// Exit: the form is validated and, when it is valid, saved; then the program ends.
#include "app/MailCheckDlg.h"

#include "res/Resource.h"

using namespace afx;

namespace app {

void CMailCheckDlg::OnOK() {
    // A failed validation has shown its message and left the focus in the field;
    // the window stays open and the store unchanged.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    EndDialog(static_cast<int>(afx::IDOK));
}

} // namespace app
