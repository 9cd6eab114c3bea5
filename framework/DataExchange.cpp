/*
 * Moves values between a dialog's controls and its members, one step per control, with one
 * CDataExchange object shared by the steps. That object remembers the control prepared last and
 * whether a step has failed. A failing step shows its message and then calls Fail, which makes the
 * later steps return at once. The range check prepares no control of its own, so it must directly
 * follow the step that read its value, or the focus lands on another control.
 */
#include "framework/DataExchange.h"

#include "framework/MessageBox.h"
#include "framework/Resource.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace afx {

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// The framework reads at most this many characters of a control's text. Bytes
// stand for characters: a cut through a UTF-8 letter cannot change the verdict,
// since any letter that is not ASCII makes the text not a whole number.
constexpr std::size_t kMaxNumberText = 31;

} // namespace

// Writes value only on success, so a rejected text leaves the caller's number as it was. The sign
// must touch the digits: "- 5" stops at the blank with magnitude 0 and fails.
bool ReadWholeNumber(std::string_view text, int& value) {
    text = text.substr(0, std::min(text.size(), kMaxNumberText));
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const char first = at < text.size() ? text[at] : '\0';

    bool negative = false;
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++at;
    }
    // Saturates at the limits, so that a long number fails the range test later.
    constexpr std::int64_t kHigh = std::numeric_limits<int>::max();
    // 2147483648, one more than kHigh, so that the lowest int can be read; an int could not hold
    // it.
    constexpr std::int64_t kLow = -static_cast<std::int64_t>(std::numeric_limits<int>::min());
    const std::int64_t limit = negative ? kLow : kHigh;
    std::int64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Clamping at each digit also keeps the 64-bit product from overflowing. For "2147483650"
        // the last step gives 214748365 * 10 + 0, cut to 2147483647.
        magnitude = std::min(limit, magnitude * 10 + (text[at] - '0'));
        ++at;
    }
    if (magnitude == 0 && first != '0')
        return false;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at != text.size())
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
    CString format;
    format.LoadString(nIDS);
    const std::string_view text = format.View();
    CString result;
    // A single pass over the template: inserted text is not searched again, so a "%2" inside lpsz1
    // stays as it is. Any other '%', also one at the very end, is copied unchanged.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 1 < text.size() &&
            (text[at + 1] == '1' || text[at + 1] == '2')) {
            result += text[at + 1] == '1' ? lpsz1 : lpsz2;
            ++at;
        } else {
            result += text[at];
        }
    }
    rString = result;
}

int CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return nIDC;
}

int CDataExchange::PrepareEditCtrl(int nIDC) {
    PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return nIDC;
}

void CDataExchange::Fail() {
    m_bFailed = TRUE;
    // Still 0 when no step has prepared a control: the exchange fails without moving the focus.
    if (!m_idLastControl)
        return;
    m_pDlgWnd->GotoDlgCtrl(m_idLastControl);
    if (m_bEditLastControl)
        m_pDlgWnd->SetDlgItemSel(m_idLastControl, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->HasFailed())
        return;
    pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        pDX->m_pDlgWnd->GetDlgItemText(nIDC, value);
    else
        pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->HasFailed())
        return;
    pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(nIDC, std::to_string(value).c_str());
        return;
    }
    CString text;
    pDX->m_pDlgWnd->GetDlgItemText(nIDC, text);
    if (!ReadWholeNumber(text.View(), value)) {
        AfxMessageBox(AFX_IDP_PARSE_INT);
        pDX->Fail();
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->HasFailed())
        return;
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC) == BST_CHECKED ? 1 : 0;
    else
        pDX->m_pDlgWnd->CheckDlgButton(nIDC, value ? BST_CHECKED : BST_UNCHECKED);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->HasFailed() || !pDX->m_bSaveAndValidate)
        return;
    if (value >= minVal && value <= maxVal)
        return;
    CString message;
    AfxFormatString2(message, AFX_IDP_PARSE_INT_RANGE, std::to_string(minVal).c_str(),
                     std::to_string(maxVal).c_str());
    AfxMessageBox(message);
    pDX->Fail();
}

} // namespace afx
