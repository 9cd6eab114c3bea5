// Building a dialog window's controls from its template.
#include "framework/Dialog.h"
#include "framework/Icon.h"
#include "framework/linux/QtDialog.h"
#include "framework/linux/QtIcon.h"
#include "framework/linux/QtWindow.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace afx::qt {

namespace {

using namespace style;

// The standard icon size, at which an icon static shows its icon.
constexpr int kIconSize = 32;
// A line of the dialog font, in vertical dialog units.
constexpr int kLineUnits = 8;

// The platform's MulDiv: a * b / c, rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

bool IsTabStop(const DialogControl& control) {
    return (control.style & kTabStop) != 0;
}

QString TextOf(const DialogControl& control) {
    return QString::fromUtf8(control.text ? control.text : "");
}

QLabel* CreateStatic(QWidget* parent, const DialogControl& control) {
    auto* label = new QLabel(parent);
    if ((control.style & kSsTypeMask) == kSsIcon) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QIcon icon = IconOf(LoadIcon(control.icon));
        if (!icon.isNull())
            label->setPixmap(icon.pixmap(kIconSize, kIconSize));
        return label;
    }
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A static with room for more lines wraps its text, as the platform's does.
    label->setWordWrap(control.cy >= 2 * kLineUnits);
    label->setText(TextOf(control));
    return label;
}

QFrame* CreateGrayFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    frame->setPalette(palette);
    return frame;
}

QLineEdit* CreateEdit(QWidget* parent, const DialogControl& control) {
    auto* edit = new QLineEdit(parent);
    edit->setText(TextOf(control));
    if (control.style & kEsPassword)
        edit->setEchoMode(QLineEdit::Password);
    if (control.style & kEsNumber)
        LimitToDigits(edit);
    return edit;
}

QWidget* CreateButton(QWidget* parent, const DialogControl& control) {
    if ((control.style & kBsTypeMask) == kBsAutoCheckBox)
        return new QCheckBox(TextOf(control), parent);
    auto* button = new QPushButton(TextOf(control), parent);
    // Like the platform's dialog manager, a focused push button takes Enter.
    button->setAutoDefault(true);
    button->setDefault((control.style & kBsTypeMask) == kBsDefPushButton);
    return button;
}

// The labels whose access keys lead to a field, in template order: the last one,
// just before the field, is the field's own label, its buddy, and a screen reader
// names the field by it. Those before it are headings (the form's "Email
// &Account"): their keys reach the field through a stand-in of their own, so that
// the heading is not taken for a second label of the field.
void GiveAccessKeys(const std::vector<QLabel*>& labels, QWidget* field) {
    if (labels.empty())
        return;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        auto* standIn = new QWidget(field->parentWidget());
        standIn->setFocusPolicy(Qt::ClickFocus); // reached by the key, never by Tab
        standIn->setFocusProxy(field);
        standIn->hide();
        labels[i]->setBuddy(standIn);
    }
    labels.back()->setBuddy(field);
}

} // namespace

QFont DialogFont(const afx::DialogFont& templateFont) {
    const QString face = QString::fromUtf8(templateFont.face ? templateFont.face : "");
    QFont font = !face.isEmpty() && QFontDatabase::families().contains(face, Qt::CaseInsensitive)
                     ? QFont(face)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(templateFont.pointSize ? templateFont.pointSize : 8);
    if (templateFont.weight)
        font.setWeight(static_cast<QFont::Weight>(templateFont.weight));
    font.setItalic(templateFont.italic);
    return font;
}

DialogWindow::DialogWindow(CDialog* pDialog, const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner), m_pDialog(pDialog), m_template(dialogTemplate) {
    Build();
}

QRect DialogWindow::ToPixels(int x, int y, int cx, int cy) const {
    // As the platform places a template's controls: the position and the size
    // are each converted.
    return QRect(MulDiv(x, m_baseUnitX, 4), MulDiv(y, m_baseUnitY, 8), MulDiv(cx, m_baseUnitX, 4),
                 MulDiv(cy, m_baseUnitY, 8));
}

void DialogWindow::Build() {
    // A window with a taskbar entry is an application window; others are dialogs.
    Qt::WindowFlags flags = (m_template.exStyle & kExAppWindow) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_template.style & kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_template.style & kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    // A system-modal dialog is created topmost.
    if ((m_template.style & kDsSysModal) || (m_template.exStyle & kExTopmost))
        flags |= Qt::WindowStaysOnTopHint;
    // An owned window stays above its owner, also above a topmost one.
    if (parentWidget() && (parentWidget()->windowFlags() & Qt::WindowStaysOnTopHint))
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(m_template.caption ? m_template.caption : ""));
    setSizeGripEnabled(false);

    const QFont font = DialogFont(m_template.font);
    setFont(font);
    // The platform's dialog base units: the average width of the letters and the
    // font's height.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseUnitX = std::max(1, (letters / 26 + 1) / 2);
    m_baseUnitY = std::max(1, metrics.height());

    QWidget* previous = nullptr;
    QWidget* lastTabStop = nullptr;
    std::vector<QLabel*> mnemonicLabels;
    const auto& controls = m_template.controls;
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const DialogControl& control = controls[index];
        QWidget* widget = nullptr;
        if (control.kind == ControlClass::UpDown) {
            widget = CreateUpDown(this, dynamic_cast<QLineEdit*>(previous), control,
                                  ToPixels(control.x, control.y, control.cx, control.cy));
        } else {
            widget = CreateControl(control);
            QRect rect = ToPixels(control.x, control.y, control.cx, control.cy);
            // As on the platform, an icon static takes the size of its icon.
            if (control.kind == ControlClass::Static && (control.style & kSsTypeMask) == kSsIcon)
                rect.setSize(QSize(kIconSize, kIconSize));
            widget->setGeometry(rect);
        }
        widget->setProperty(kControlIdProperty, control.id);
        if (!(control.style & kVisible))
            widget->hide();
        if (control.kind == ControlClass::Edit || control.kind == ControlClass::Button)
            widget->setFocusPolicy(IsTabStop(control) ? Qt::StrongFocus : Qt::ClickFocus);
        else if (control.kind == ControlClass::Static)
            widget->setFocusPolicy(Qt::NoFocus);
        if (IsTabStop(control)) {
            if (lastTabStop)
                setTabOrder(lastTabStop, widget);
            lastTabStop = widget;
            // A label's access key moves the focus to the next control with a tab stop.
            GiveAccessKeys(mnemonicLabels, widget);
            mnemonicLabels.clear();
        }
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && !(control.style & kSsNoPrefix) && TextOf(control).contains(u'&'))
            mnemonicLabels.push_back(label);
        if (control.id != -1 && !m_controls.count(control.id))
            m_controls[control.id] = widget;
        previous = widget;
    }

    const QRect client = ToPixels(0, 0, m_template.cx, m_template.cy);
    setFixedSize(client.size());
}

QWidget* DialogWindow::CreateControl(const DialogControl& control) {
    switch (control.kind) {
    case ControlClass::Static:
        if ((control.style & kSsTypeMask) == kSsGrayFrame)
            return CreateGrayFrame(this);
        return CreateStatic(this, control);
    case ControlClass::Edit: {
        QLineEdit* edit = CreateEdit(this, control);
        const int id = control.id;
        // As the platform's edit control notifies its dialog of every change.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] {
            afx::SendMessage(m_pDialog->m_hWnd, WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE), 0);
        });
        return edit;
    }
    case ControlClass::Button: {
        QWidget* button = CreateButton(this, control);
        const int id = control.id;
        // Each click reaches the dialog as the button's command.
        QObject::connect(static_cast<QAbstractButton*>(button), &QAbstractButton::clicked, this,
                         [this, id] { Command(id); });
        return button;
    }
    case ControlClass::UpDown:
        break;
    }
    return new QWidget(this);
}

} // namespace afx::qt
