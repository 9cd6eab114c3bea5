// The up-down control and the digits-only edit control.
#include "framework/linux/QtDialog.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace afx::qt {

namespace {

using namespace style;

// Swallows typed characters other than digits; editing keys and pasting pass.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event here, before the edit control sees it. The filter looks at
    // events only, so text set by code, as Step does, is not checked.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Paste) && !IsAcceptable(key->text()))
                return true;
        } else if (event->type() == QEvent::InputMethod) {
            // Only the committed text counts: while a composition is still open the commit string
            // is empty and passes. A commit that mixes digits and letters, such as "1a", is
            // dropped whole.
            if (!IsAcceptable(static_cast<QInputMethodEvent*>(event)->commitString()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Empty text passes, since all_of holds for an empty range; keys such as the arrows rely on
    // that. Backspace passes as a non-printing character, while a letter or a space is refused.
    static bool IsAcceptable(const QString& typed) {
        return std::all_of(typed.begin(), typed.end(),
                           [](QChar ch) { return (ch >= u'0' && ch <= u'9') || !ch.isPrint(); });
    }
};

class UpDown : public QWidget {
public:
    UpDown(QWidget* parent, QLineEdit* buddy, const DialogControl& control)
        : QWidget(parent), m_buddy(buddy), m_low(control.rangeLow), m_high(control.rangeHigh),
          m_position(m_low), m_setBuddyInt((control.style & kUdsSetBuddyInt) != 0) {
        m_up = MakeArrow(Qt::UpArrow, +1);
        m_down = MakeArrow(Qt::DownArrow, -1);
        // The buddy keeps the keyboard focus, so its arrow keys have to be caught on their way to
        // it.
        if (m_buddy && (control.style & kUdsArrowKeys))
            m_buddy->installEventFilter(this);
    }

    // One step of the up arrow (+1) or the down arrow (-1), as the platform's
    // control: from the buddy's number when it is one within the range, else
    // from the last position; held at the range's ends.
    void Step(int arrow) {
        int current = m_position;
        if (m_buddy && m_setBuddyInt) {
            bool ok = false;
            const int typed = m_buddy->text().trimmed().toInt(&ok, 10);
            if (ok && typed >= m_low && typed <= m_high)
                current = typed;
        }
        // std::clamp requires m_low not to exceed m_high, so the template must give the range in
        // that order. With a range of 1 to 10, a typed 7 steps up to 8 and 10 stays at 10; a typed
        // 50 is ignored and the step starts from the last position.
        m_position = std::clamp(current + arrow, m_low, m_high);
        if (m_buddy && m_setBuddyInt)
            m_buddy->setText(QString::number(m_position));
    }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override {
        // The lower arrow takes the odd pixel: a height of 15 is split into 7 and 8, with no gap.
        const int half = height() / 2;
        m_up->setGeometry(0, 0, width(), half);
        m_down->setGeometry(0, half, width(), height() - half);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_buddy && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? +1 : -1);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QToolButton* MakeArrow(Qt::ArrowType arrowType, int arrow) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrowType);
        button->setAutoRepeat(true);
        // While an arrow is held down, auto-repeat emits clicked again and again, and each one is
        // a step.
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QToolButton::clicked, this, [this, arrow] { Step(arrow); });
        return button;
    }

    QLineEdit* m_buddy;
    int m_low;
    int m_high;
    // Initialised from m_low, so it must stay declared after it.
    int m_position;
    bool m_setBuddyInt;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace

void LimitToDigits(QLineEdit* edit) {
    // The edit control is the filter's parent, so the filter is destroyed with it.
    edit->installEventFilter(new DigitsOnly(edit));
}

QWidget* CreateUpDown(QWidget* parent, QLineEdit* buddy, const DialogControl& control,
                      const QRect& rect) {
    auto* upDown = new UpDown(parent, buddy, control);
    upDown->setFocusPolicy(Qt::NoFocus);
    if (buddy && (control.style & kUdsAlignRight)) {
        // As the platform's control: onto the buddy's right edge, as high as the
        // buddy, which narrows by the control's width.
        QRect field = buddy->geometry();
        // The buddy must already have its final geometry, as its current width is what gets
        // divided. With a left of 10, a width of 60 and a control 12 wide, the buddy keeps 48;
        // right() is then 57, the last pixel inside, and the control starts at 58.
        field.setWidth(std::max(0, field.width() - rect.width()));
        buddy->setGeometry(field);
        upDown->setGeometry(field.right() + 1, field.top(), rect.width(), field.height());
    } else {
        upDown->setGeometry(rect);
    }
    return upDown;
}

} // namespace afx::qt
