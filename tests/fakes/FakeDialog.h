// Recording fake of the dialog concern: a form without a window system. Its
// controls are records that tests fill and read; DoModal runs the dialog's
// initialisation, then the test's stand-in for the user, and returns the result
// of EndDialog.
#pragma once

#include "framework/Dialog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake {

struct Control {
    std::string text;
    afx::UINT check = afx::BST_UNCHECKED;
    int selStart = 0;
    int selEnd = 0;
    bool visible = true; // as the template made it, then as the program set it
    bool enabled = true;
};

struct DialogState {
    // The controls that exist, by id; any other id is a missing control.
    std::map<int, Control> controls;
    int focus = 0; // the id of the control with the focus; 0 for none
    // Runs during DoModal after WM_INITDIALOG, as the user would during the
    // modal run (commands, typing); null: nothing happens.
    std::function<void(afx::CDialog&)> whileModal;
    std::vector<int> ended; // the results given to EndDialog, in order
};

DialogState& Dialog();
// Forgets every control, the focus and earlier runs.
void ResetDialog();
// One empty record for every addressed control of the template in res/, shown
// where the template shows it.
void CreateControls(afx::UINT nIDTemplate);

} // namespace fake
