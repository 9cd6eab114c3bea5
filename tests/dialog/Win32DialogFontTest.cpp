// The Win32 backend's dialog font under Wine: the templates' face where the system
// has it, the system's message font where it does not, and in either case every
// text of the program's dialogs fits the control that shows it, in each language.
#include "framework/DataExchange.h"
#include "framework/Resource.h"
#include "framework/String.h"
#include "framework/win32/Win32Dialog.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include "framework/win32/Win32.h"

#include <commctrl.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// The tests rely on no system having a face of this name, so that building a dialog with it has to
// take the fallback.
constexpr const char* kMissingFace = "Mobrik No Such Face";

// FALSE leaves every message to the dialog manager, so none of the program's own handling can
// change a text before it is measured.
INT_PTR CALLBACK Quiet(::HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Gives an empty string when the system refuses the query; the caller asserts on that before it
// compares faces, or two empty names could pass as equal.
std::string MessageFontFace() {
    NONCLIENTMETRICSA metrics{};
    // The call reads the structure's size from this member, so it must be set first.
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return {};
    return metrics.lfMessageFont.lfFaceName;
}

// The dialog of that template, modeless and never shown, built as DoModal builds it.
class BuiltDialog {
public:
    explicit BuiltDialog(const afx::DialogTemplate& dialogTemplate) {
        // A copy, since the caller's template is const. Without WS_VISIBLE the dialog manager
        // leaves the new window hidden.
        afx::DialogTemplate hidden = dialogTemplate;
        hidden.style &= ~static_cast<unsigned>(WS_VISIBLE);
        // The dialog manager wants a template in memory aligned to a DWORD, which the 32-bit
        // elements give. The buffer has to live until the creation call returns.
        const std::vector<std::uint32_t> binary = afx::win32::BuildDialogTemplate(hidden);
        m_hWnd = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATEA>(binary.data()),
                                              nullptr, &Quiet, 0);
    }
    // A modeless dialog has no run to end, so it is destroyed directly and takes its children
    // along. After a failed creation the handle is null and nothing is left to do.
    ~BuiltDialog() {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
    }
    // The object owns its window; a copy would destroy the same handle twice.
    BuiltDialog(const BuiltDialog&) = delete;
    BuiltDialog& operator=(const BuiltDialog&) = delete;
    ::HWND Get() const { return m_hWnd; }

private:
    ::HWND m_hWnd = nullptr;
};

// Asks GDI which face it really selected, not which one the font was created with: where a face is
// missing, the font mapper's substitute is what comes back.
std::string FaceOf(::HWND window) {
    const auto font = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    const HDC dc = ::GetDC(window);
    // A null answer to WM_GETFONT means that the window draws in the system font. The old font
    // goes back before the DC is released, as the selected one belongs to the window.
    const HGDIOBJ before = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(dc, sizeof face, face);
    ::SelectObject(dc, before);
    ::ReleaseDC(window, dc);
    return face;
}

// The text as the control draws it: "&x" shows x, "&&" shows "&".
std::string Shown(const std::string& text, bool prefixes) {
    if (!prefixes)
        return text;
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and takes the next character as it is: "E&xit" gives "Exit" and "&&"
        // gives "&". An ampersand at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The notes that the program sets under the form's fields, at their longest.
void SetNotes(::HWND dialog) {
    // These texts are set at run time, so a check of the template's own texts would miss them. In
    // a dialog without the two controls the calls below change nothing.
    afx::CString offer;
    afx::AfxFormatString2(offer, res::IDS_NOTE_NOT_ENCRYPTED_OFFER, "mail.example.com", "");
    afx::CString locked;
    locked.LoadString(res::IDS_NOTE_PASSWORD_LOCKED);
    ::SetDlgItemTextA(dialog, res::IDC_SERVER_NOTE, offer);
    ::SetDlgItemTextA(dialog, res::IDC_PASSWORD_NOTE, locked);
}

// Every text control whose text does not fit its client rectangle, with the
// widths needed and given, in pixels of the control's own font.
std::vector<std::string> Misfits(::HWND dialog) {
    std::vector<std::string> misfits;
    for (::HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        ::GetClassNameA(child, className, sizeof className);
        const std::string kind = className;
        const auto style = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
        // Window class names do not depend on case, so neither may the comparison.
        const bool isStatic = _stricmp(kind.c_str(), "Static") == 0;
        const bool isButton = _stricmp(kind.c_str(), "Button") == 0;
        if (!isStatic && !isButton)
            continue;
        if (isStatic && (style & SS_TYPEMASK) > SS_RIGHT)
            continue; // icons, frames and rules
        char text[256] = {};
        ::GetWindowTextA(child, text, sizeof text);
        // A button always reads ampersands as prefixes; a static control does so unless it has
        // SS_NOPREFIX.
        const std::string shown = Shown(text, !(isStatic && (style & SS_NOPREFIX)));
        if (shown.empty())
            continue;

        ::RECT client{};
        ::GetClientRect(child, &client);
        const auto font = reinterpret_cast<HFONT>(::SendMessageA(child, WM_GETFONT, 0, 0));
        const HDC dc = ::GetDC(child);
        // A DC from GetDC starts with the system font, whose widths would say nothing about this
        // control.
        const HGDIOBJ before = ::SelectObject(dc, font);
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
        ::SelectObject(dc, before);
        ::ReleaseDC(child, dc);

        // A static with the height of two lines or more is taken for a paragraph: at 13 pixels a
        // line, 26 is enough and 25 is not. The test for a height above zero keeps a failed
        // measurement out, since any client would be twice zero high.
        if (isStatic && extent.cy > 0 && client.bottom >= 2 * extent.cy) {
            // Room for more lines: the text wraps at words, and needs the lines it takes.
            ::RECT wrapped{0, 0, client.right, 0};
            const HDC wrapDc = ::GetDC(child);
            // The call below has DT_NOPREFIX because Shown has already resolved the prefixes, and
            // an ampersand still in the text is one to draw.
            const HGDIOBJ old = ::SelectObject(wrapDc, font);
            ::DrawTextA(wrapDc, shown.c_str(), static_cast<int>(shown.size()), &wrapped,
                        DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            ::SelectObject(wrapDc, old);
            ::ReleaseDC(child, wrapDc);
            // DT_CALCRECT draws nothing but sets the rectangle to the lines needed. It goes beyond
            // the given width only for a word too long to break, so the width is checked too.
            if (wrapped.bottom > client.bottom || wrapped.right > client.right)
                misfits.push_back("\"" + shown + "\": wraps into " + std::to_string(wrapped.right) +
                                  "x" + std::to_string(wrapped.bottom) + ", has " +
                                  std::to_string(client.right) + "x" +
                                  std::to_string(client.bottom));
            continue;
        }
        // A client rectangle starts at zero, so its right edge is its width. For a push button 100
        // wide and an edge metric of 2, the room comes to 100 - (2 * 2 + 2) = 94.
        LONG room = client.right;
        // The low bits hold one number for the button's kind, not separate flags, so they are
        // masked and compared whole.
        const DWORD buttonType = style & BS_TYPEMASK;
        if (isButton && (buttonType == BS_AUTOCHECKBOX || buttonType == BS_CHECKBOX))
            room -= ::GetSystemMetrics(SM_CXMENUCHECK) + 4; // the box and its gap
        else if (isButton)
            room -= 2 * ::GetSystemMetrics(SM_CXEDGE) + 2; // the button's frame
        if (extent.cx > room || extent.cy > client.bottom)
            misfits.push_back("\"" + shown + "\": needs " + std::to_string(extent.cx) + "x" +
                              std::to_string(extent.cy) + ", has " + std::to_string(room) + "x" +
                              std::to_string(client.bottom));
    }
    return misfits;
}

// A dialog in a language of the program's.
using Param = std::tuple<unsigned, afx::Language>;

class Win32DialogFont : public ::testing::TestWithParam<Param> {
protected:
    // The up-down's class must be registered before a template that uses it is built, or that
    // control cannot be created.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
        ::InitCommonControlsEx(&controls);
    }
    // The language outlives a test, so it is set before the body looks up its template and put
    // back to English afterwards.
    void SetUp() override { afx::SetResourceLanguage(std::get<1>(GetParam())); }
    void TearDown() override { afx::SetResourceLanguage(afx::Language::English); }
    const afx::DialogTemplate& Template() const {
        // The id must be one that has a template, since the result is dereferenced at once.
        return *afx::FindDialogResource(std::get<0>(GetParam()));
    }
};

TEST_P(Win32DialogFont, TheTemplatesFaceIsInstalledAndEveryTextFits) {
    const BuiltDialog dialog(Template());
    ASSERT_NE(dialog.Get(), nullptr);
    // Checked before the widths, which would otherwise be those of a substitute font.
    EXPECT_STREQ(FaceOf(dialog.Get()).c_str(), Template().font.face)
        << "the face is missing from this system (Wine: Debian's fonts-wine)";
    SetNotes(dialog.Get());
    // Compared with an empty list, not just tested for emptiness, so that a failure prints each
    // misfit with its sizes.
    EXPECT_EQ(Misfits(dialog.Get()), std::vector<std::string>{});
}

TEST_P(Win32DialogFont, AMissingFaceGivesTheMessageFontAndEveryTextStillFits) {
    afx::DialogTemplate missing = Template();
    missing.font.face = kMissingFace;
    const BuiltDialog dialog(missing);
    ASSERT_NE(dialog.Get(), nullptr);
    const std::string messageFace = MessageFontFace();
    ASSERT_FALSE(messageFace.empty());
    // The choice of the face is checked by itself first, then in the built window, which tells a
    // wrong choice from one that did not reach the template.
    EXPECT_EQ(afx::win32::DialogFace(kMissingFace), messageFace);
    EXPECT_EQ(FaceOf(dialog.Get()), messageFace);
    SetNotes(dialog.Get());
    EXPECT_EQ(Misfits(dialog.Get()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    ProgramDialogs, Win32DialogFont,
    ::testing::Combine(::testing::Values(res::IDD_MAIN, res::IDD_ABOUTBOX),
                       ::testing::Values(afx::Language::English, afx::Language::German)),
    [](const ::testing::TestParamInfo<Param>& param) {
        // Googletest wants unique names of letters and digits; the four pairs give names such as
        // "MainEnglish" and "AboutGerman".
        return std::string(std::get<0>(param.param) == res::IDD_MAIN ? "Main" : "About") +
               (std::get<1>(param.param) == afx::Language::English ? "English" : "German");
    });

} // namespace
