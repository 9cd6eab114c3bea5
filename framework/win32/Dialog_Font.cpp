// The dialogs' font on this system, and control widths that hold their texts in it.
#include "framework/win32/Win32Dialog.h"

#include "framework/win32/Win32.h"

#include <algorithm>
#include <cstring>

namespace afx::win32 {

namespace {

int CALLBACK OnFontFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

bool IsFaceInstalled(const char* face) {
    if (!face || !*face || std::strlen(face) >= LF_FACESIZE)
        return false;
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(wanted.lfFaceName, face);
    bool found = false;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExA(screen, &wanted, &OnFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// The text as a control draws it: "&x" shows x, "&&" shows "&".
std::string Shown(const char* text, bool prefixes) {
    std::string shown;
    for (const char* at = text ? text : ""; *at; ++at) {
        if (prefixes && *at == '&' && at[1])
            ++at;
        shown += *at;
    }
    return shown;
}

// The dialog's font as the dialog manager creates it, selected into a screen
// context, with the base units it gives the template.
class DialogFontContext {
public:
    DialogFontContext(const DialogFont& font, const std::string& face)
        : m_dc(::GetDC(nullptr)) {
        const int height = -::MulDiv(font.pointSize, ::GetDeviceCaps(m_dc, LOGPIXELSY), 72);
        m_font = ::CreateFontA(height, 0, 0, 0, font.weight, font.italic, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               PROOF_QUALITY, FF_DONTCARE, face.c_str());
        m_before = ::SelectObject(m_dc, m_font);
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const SIZE size = Extent(letters);
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(m_dc, &metrics);
        m_baseX = std::max(1L, (size.cx / 26 + 1) / 2);
        m_baseY = std::max(1L, metrics.tmHeight);
    }
    ~DialogFontContext() {
        ::SelectObject(m_dc, m_before);
        ::DeleteObject(m_font);
        ::ReleaseDC(nullptr, m_dc);
    }
    DialogFontContext(const DialogFontContext&) = delete;
    DialogFontContext& operator=(const DialogFontContext&) = delete;

    SIZE Extent(const std::string& text) const {
        SIZE size{};
        ::GetTextExtentPoint32A(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    int ToPixelsX(int units) const { return ::MulDiv(units, m_baseX, 4); }
    int ToPixelsY(int units) const { return ::MulDiv(units, m_baseY, 8); }
    // The fewest dialog units that give at least that many pixels.
    int ToUnitsX(int pixels) const {
        int units = static_cast<int>(pixels * 4 / m_baseX);
        while (ToPixelsX(units) < pixels)
            ++units;
        return units;
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_before = nullptr;
    LONG m_baseX = 1;
    LONG m_baseY = 1;
};

// What a control needs beside its text, in pixels; -1 for a control without a
// line of text to fit.
int Margin(const DialogControl& control) {
    using namespace style;
    if (control.icon || !control.text || !*control.text)
        return -1;
    switch (control.kind) {
    case ControlClass::Static:
        return (control.style & kSsTypeMask) <= 0x0002 ? 0 : -1; // left, centred, right text
    case ControlClass::Button:
        if ((control.style & kBsTypeMask) == kBsAutoCheckBox)
            return ::GetSystemMetrics(SM_CXMENUCHECK) + 4; // the box and its gap
        return 2 * ::GetSystemMetrics(SM_CXEDGE) + 2;      // the button's frame
    default:
        return -1;
    }
}

bool OverlapsVertically(const DialogControl& a, const DialogControl& b) {
    return a.y < b.y + b.cy && b.y < a.y + a.cy;
}

} // namespace

std::string DialogFace(const char* templateFace) {
    if (IsFaceInstalled(templateFace))
        return templateFace;
    // A missing face would leave the choice to the font mapper, whose pick may be
    // far wider than the layout allows. The message font is there on every system.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        metrics.lfMessageFont.lfFaceName[0])
        return metrics.lfMessageFont.lfFaceName;
    return templateFace ? templateFace : "";
}

std::vector<short> FittedWidths(const DialogTemplate& t, const std::string& face) {
    std::vector<short> widths;
    const DialogFontContext font(t.font, face);
    for (const DialogControl& control : t.controls) {
        widths.push_back(control.cx);
        const int margin = Margin(control);
        if (margin < 0)
            continue;
        const std::string shown = Shown(control.text, !(control.kind == ControlClass::Static &&
                                                        (control.style & style::kSsNoPrefix)));
        const SIZE text = font.Extent(shown);
        if (font.ToPixelsY(control.cy) >= 2 * text.cy)
            continue; // room for more lines: the text wraps as it was laid out
        const int needed = font.ToUnitsX(static_cast<int>(text.cx) + margin);
        if (needed <= control.cx)
            continue;
        int limit = t.cx - control.x;
        for (const DialogControl& other : t.controls)
            if (&other != &control && other.x >= control.x + control.cx &&
                OverlapsVertically(other, control))
                limit = std::min(limit, other.x - control.x);
        widths.back() = static_cast<short>(std::max<int>(control.cx, std::min(needed, limit)));
    }
    return widths;
}

} // namespace afx::win32
