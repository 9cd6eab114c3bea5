// The platform's binary dialog templates, built from the program's tables.
#include "framework/win32/Win32Dialog.h"

#include "framework/win32/Win32.h"

#include <commctrl.h>

#include <cstring>

namespace afx::win32 {

namespace {

// The predefined control classes by their ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
// Announces that the next word is a number, where a string could stand instead.
constexpr WORD kOrdinal = 0xFFFF;

// Collects the template as packed bytes in the order of the calls. Nothing is padded unless
// AlignDWord is called, so the caller is responsible for field order and alignment.
class Writer {
public:
    void Word(WORD value) { Append(&value, sizeof value); }
    void DWord(DWORD value) { Append(&value, sizeof value); }
    void Short(short value) { Append(&value, sizeof value); }
    void Byte(BYTE value) { m_bytes.push_back(value); }
    // A zero-terminated UTF-16 string from ANSI text.
    void Text(const char* ansi) {
        const char* text = ansi ? ansi : "";
        // The -1 makes the count include the closing NUL: "OK" gives 3.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        // If the conversion fails, a single zero is still written, an empty string, so that the
        // fields after it keep their places.
        std::vector<WCHAR> wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
        if (length > 0)
            ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
        Append(wide.data(), wide.size() * sizeof(WCHAR));
    }
    void Ordinal(WORD ordinal) {
        Word(kOrdinal);
        Word(ordinal);
    }
    // Alignment is counted from the start of the buffer. It holds in memory because Finish returns
    // 32-bit words, which start on such a boundary.
    void AlignDWord() {
        while (m_bytes.size() % sizeof(DWORD))
            m_bytes.push_back(0);
    }
    std::vector<std::uint32_t> Finish() const {
        // Rounds up to whole words: 30 bytes become 8 words, the last two bytes zero.
        std::vector<std::uint32_t> words((m_bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), m_bytes.data(), m_bytes.size());
        return words;
    }

private:
    void Append(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<BYTE> m_bytes;
};

// The up-down control has no ordinal and is named by its class string. Each kind must write
// exactly one class here, or the title and all that follows would be read from the wrong place.
void ClassOf(Writer& out, const DialogControl& control) {
    switch (control.kind) {
    case ControlClass::Button:
        out.Ordinal(kButtonClass);
        break;
    case ControlClass::Edit:
        out.Ordinal(kEditClass);
        break;
    case ControlClass::Static:
        out.Ordinal(kStaticClass);
        break;
    case ControlClass::UpDown:
        out.Text(UPDOWN_CLASSA);
        break;
    }
}

void TitleOf(Writer& out, const DialogControl& control) {
    if (control.icon)
        out.Ordinal(static_cast<WORD>(control.icon)); // an icon static names its icon
    else
        out.Text(control.text);
}

} // namespace

// Writes the header, the font if there is one, then each control, in the fixed order in which the
// dialog manager reads them. The extended form puts the extended style before the style and has
// wider control ids; the classic form has the styles the other way round.
std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& t) {
    Writer out;
    // Must equal the number of controls written below, since the dialog manager relies on it to
    // find the end.
    const auto count = static_cast<WORD>(t.controls.size());
    // Windows creates a system-modal dialog topmost; Wine needs to be told.
    const DWORD exStyle =
        t.exStyle | ((t.style & style::kDsSysModal) ? static_cast<DWORD>(WS_EX_TOPMOST) : 0u);
    if (t.extended) {
        out.Word(1);      // dlgVer
        out.Word(0xFFFF); // signature
        out.DWord(0);     // helpID
        out.DWord(exStyle);
        out.DWord(t.style);
    } else {
        out.DWord(t.style);
        out.DWord(exStyle);
    }
    out.Word(count);
    out.Short(t.x);
    out.Short(t.y);
    out.Short(t.cx);
    out.Short(t.cy);
    out.Word(0); // no menu
    out.Word(0); // the platform's dialog class
    out.Text(t.caption);
    // The dialog manager looks at the same style bit to decide whether font fields follow, so they
    // must be written exactly when it is set.
    const bool hasFont = (t.style & style::kDsSetFont) != 0;
    // The face is chosen once, for measuring and for the template, so the widths fit the font the
    // dialog really gets.
    const std::string face = hasFont ? DialogFace(t.font.face) : std::string();
    const std::vector<short> widths = hasFont ? FittedWidths(t, face) : std::vector<short>();
    if (hasFont) {
        out.Word(t.font.pointSize);
        if (t.extended) {
            out.Word(t.font.weight);
            out.Byte(t.font.italic ? 1 : 0);
            out.Byte(t.font.charset);
        }
        out.Text(face.c_str());
    }
    for (std::size_t index = 0; index < t.controls.size(); ++index) {
        const DialogControl& control = t.controls[index];
        // Each control must start on a DWORD boundary, but the strings before it vary in length. A
        // classic header without a font takes 22 bytes; the caption "Hey" adds 8, and the 30 are
        // filled up to 32.
        out.AlignDWord();
        if (t.extended) {
            out.DWord(0); // helpID
            out.DWord(control.exStyle);
            out.DWord(control.style);
        } else {
            out.DWord(control.style);
            out.DWord(control.exStyle);
        }
        out.Short(control.x);
        out.Short(control.y);
        // FittedWidths gives one width per control in the same order. Without a font the list is
        // empty and must not be indexed.
        out.Short(hasFont ? widths[index] : control.cx);
        out.Short(control.cy);
        if (t.extended)
            out.DWord(static_cast<DWORD>(control.id));
        else
            out.Word(static_cast<WORD>(control.id));
        ClassOf(out, control);
        TitleOf(out, control);
        out.Word(0); // no creation data
    }
    return out.Finish();
}

} // namespace afx::win32
