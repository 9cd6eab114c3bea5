// Dialog data exchange: one list of steps (DoDataExchange) moves values between
// a dialog's controls and its members, in either direction, and validates them
// on the way in.
#pragma once

#include "framework/Dialog.h"
#include "framework/String.h"

#include <string_view>

namespace afx {

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // TRUE: controls to members, with validation
    CDialog* m_pDlgWnd;

    // Each step names its control first, so that a failure knows where to go.
    int PrepareCtrl(int nIDC);
    int PrepareEditCtrl(int nIDC);

    // After a step has shown its message: the focus goes to the last control
    // prepared (an edit control's whole text selected) and the rest of the
    // exchange is skipped.
    void Fail();
    // A step failed: the steps after it do nothing, and UpdateData gives false.
    BOOL HasFailed() const { return m_bFailed; }

private:
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
    BOOL m_bFailed = FALSE;
};

// A text, whole in both directions.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A whole number (ReadWholeNumber); a text that is not one fails with the
// whole-number message. To the control: signed decimal.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// 1 when the box is ticked, 0 when not; to the control: ticked for any nonzero value.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// On the way in only: a value outside minVal..maxVal fails with the range
// message, %1 and %2 replaced by the bounds.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// The framework's reading of a control's text as a whole number: its first 31
// characters; blanks and tabs around a signed decimal number; a number beyond
// 32 bits gives the nearer limit. False when the text is not a whole number:
// also for a zero that does not start with the digit 0 (empty, "-0", "+00").
bool ReadWholeNumber(std::string_view text, int& value);

// rString becomes the string table's text nIDS with each %1 replaced by lpsz1
// and each %2 by lpsz2.
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

} // namespace afx
