/*
 * Records a box, runs the test's whileOpen between the opening and closing log entries, and
 * answers 1 at once; both AfxMessageBox and CWnd::MessageBox go through Show.
 */
#include "tests/fakes/FakeMessageBox.h"

#include "tests/fakes/EventLog.h"

namespace fake {

MessageBoxState& MessageBoxes() {
    static MessageBoxState state;
    return state;
}

const ResetWithAll kResetMessageBoxes([] { MessageBoxes() = MessageBoxState{}; });

namespace {

int Show(ShownBox box) {
    Record("MessageBox", {}, {box.text});
    MessageBoxes().shown.push_back(std::move(box));
    // Cleared before it runs, so a box shown from inside the callback does not call it again.
    if (auto whileOpen = MessageBoxes().whileOpen) {
        MessageBoxes().whileOpen = nullptr; // one box runs it once
        whileOpen();
    }
    Record("MessageBox closed");
    return 1; // IDOK
}

} // namespace

} // namespace fake

namespace afx {

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
    return fake::Show({nullptr, lpszText ? lpszText : "", "", nType});
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return fake::Show({m_hWnd, lpszText ? lpszText : "", lpszCaption ? lpszCaption : "", nType});
}

} // namespace afx
