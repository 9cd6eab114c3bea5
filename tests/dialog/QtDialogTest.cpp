// The Qt backend's dialogs for real: the settings form built from its template,
// the keys of the dialog manager, the modal run and the message boxes.
#include "framework/linux/QtDialog.h"
#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/linux/QtWindow.h"
#include "res/Resource.h"
#include "tests/dialog/TestDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace afx;
using dialogtest::TestDialog;

namespace {

// Runs the Qt backend with real widgets and a real event loop. The usual test gives a TestDialog a
// whileRunning callback and calls DoModal; the callback inspects or drives the controls and ends
// the run, and DoModal returns the value the run ended with. What must be compared after the
// window is gone is kept in the dialog's members or in locals captured by the callback. The
// application's main window pointer is shared by all tests and is cleared after each of them. The
// program's main creates the Qt and framework application objects before any test runs.
QWidget* Control(TestDialog& dialog, int nID) {
    return qt::DialogOf(dialog.m_hWnd)->Control(nID);
}

// Null when the control is missing or is a different kind of widget, so a comparison with null
// also tests the control's class.
template <typename Widget> Widget* ControlAs(TestDialog& dialog, int nID) {
    return dynamic_cast<Widget*>(Control(dialog, nID));
}

// Where the platform puts a template's rectangle: its position and its size
// each converted to pixels.
QRect Pixels(const TestDialog& dialog, int x, int y, int cx, int cy) {
    // The right and bottom members carry the width and height here, not the far edges. The size is
    // thus scaled on its own, and its rounding does not depend on the position.
    RECT rect{x, y, cx, cy};
    EXPECT_TRUE(dialog.MapDialogRect(&rect));
    return QRect(rect.left, rect.top, rect.right, rect.bottom);
}

// The window's frame is known only once it is shown, after it was centred.
int FrameSlack(const QWidget* window) {
    // Centring without the frame can be off by no more than the frame's extra width and height;
    // the 2 allows for halves lost in rounding. A frame adding 2 pixels across and 30 down gives 2
    // + 30 + 2 = 34.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    return frame.width() + frame.height() + 2;
}

// Ends a run that a failing test would leave going, so that the program ends.
void Watchdog(TestDialog& dialog) {
    QTimer::singleShot(20000, [&dialog] { dialog.EndDialog(-2); });
}

// Copies of what a box showed, since the box is closed by the time a test compares them. The
// parent is a plain pointer, kept only for comparison.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    int buttons;
    QWidget* parent;
    bool visible;
};

// Answers the next message box that opens, after noting what it showed.
void AnswerNextBox(std::optional<SeenBox>& seen) {
    // Must be called before the box is opened, because opening it blocks the caller until it is
    // answered. The timer fires inside the box's own event loop, every 10 ms until a visible box
    // turns up. The variable passed as seen has to live until then.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            // Noted before the click below, which closes the box.
            seen = SeenBox{box->text(),         box->windowTitle(),
                           box->icon(),         static_cast<int>(box->buttons().size()),
                           box->parentWidget(), box->isVisible()};
            // One call answers one box, so the timer stops before the click can let the program go
            // on to another. It is deleted later because this code runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            box->button(QMessageBox::Ok)->click();
            return;
        }
    });
    poll->start(10);
}

class QtDialog : public testing::Test {
protected:
    // The tests store the address of a dialog on their own stack. Clearing it here, even after a
    // failed assertion, keeps a later test from using a dialog that no longer exists.
    void TearDown() override { AfxGetApp()->m_pMainWnd = nullptr; }
};

TEST_F(QtDialog, SettingsFormIsBuiltFromItsTemplate) {
    const afx::DialogTemplate& form = *afx::FindDialogResource(res::IDD_MAIN);
    TestDialog dialog(res::IDD_MAIN);
    AfxGetApp()->m_pMainWnd = &dialog;
    dialog.whileRunning = [&form](TestDialog& d) {
        auto* window = qt::DialogOf(d.m_hWnd);
        ASSERT_NE(window, nullptr);

        // Window attributes.
        EXPECT_EQ(window->windowTitle(), "Mobrik?");
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window)
            << "an application window, with a taskbar entry";
        // The template's size is that of the client area, so it is compared with the window's size
        // without its frame.
        const QRect client = Pixels(d, 0, 0, form.cx, form.cy);
        EXPECT_EQ(window->size(), client.size());
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(),
                  FrameSlack(window))
            << "centred on the work area";
        EXPECT_TRUE(window->isVisible());

        // The font and its dialog units: a quarter of the average letter width,
        // an eighth of the height.
        const QString family = QFontDatabase::families().contains("Tahoma")
                                   ? QString("Tahoma")
                                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        // The expected family depends on the fonts installed, so the test holds with and without
        // Tahoma. The size is 8 points in both cases.
        EXPECT_EQ(window->font().family(), family);
        EXPECT_EQ(window->font().pointSize(), 8);
        const QFontMetrics metrics(window->font());
        // A letter is 4 units wide and 8 high, so this rectangle is 26 letters by one line. The 52
        // letters measured below are halved to match. The tolerance of 26 allows one pixel of
        // rounding per letter: if they measure 286 pixels, half is 143, while a letter width
        // rounded up to 6 gives 104 * 6 / 4 = 156, which is 13 away.
        const QRect units = Pixels(d, 0, 0, 4 * 26, 8);
        const int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        EXPECT_NEAR(units.width(), letters / 2, 26) << "26 average letters";
        EXPECT_EQ(units.height(), metrics.height());

        // The controls, in template order, each where the template puts it.
        std::vector<QWidget*> children;
        // Qt lists children in the order they were created, as long as none is raised or lowered.
        // Widgets without a control id are helpers that the template does not name, so they are
        // left out.
        for (QObject* child : window->children())
            if (auto* widget = qobject_cast<QWidget*>(child);
                widget && widget->property(qt::kControlIdProperty).isValid())
                children.push_back(widget);
        // Has to hold before the loop, which uses one index for both lists.
        ASSERT_EQ(children.size(), form.controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const afx::DialogControl& control = form.controls[i];
            QWidget* widget = children[i];
            SCOPED_TRACE(control.text);
            EXPECT_EQ(widget->property(qt::kControlIdProperty).toInt(), control.id);
            // Shown as the template says (the sign-in's button waits for a provider).
            EXPECT_EQ(widget->isVisible(), (control.style & afx::style::kVisible) != 0);
            const QRect expected = Pixels(d, control.x, control.y, control.cx, control.cy);
            if (control.id == res::IDC_MINUTES) {
                // Its up-down control sits on its right edge, where it narrowed.
                const QWidget* upDown = children[i + 1];
                EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft());
                EXPECT_EQ(widget->height(), expected.height());
                // QRect::right() is the last pixel inside, x + width - 1. A field at x 100 that is
                // 20 wide has right() 119, and its neighbour starts at 120.
                EXPECT_EQ(widget->geometry().right() + 1, upDown->x());
                EXPECT_EQ(upDown->geometry().right(), expected.right());
                EXPECT_EQ(upDown->geometry().top(), expected.top());
            } else if (control.id != res::IDC_MINUTES_SPIN) {
                // The up-down control is left out because it was placed against the minutes field
                // and checked there, not by its own template rectangle.
                EXPECT_EQ(widget->geometry(), expected);
            }
            const QString text = QString::fromUtf8(control.text);
            switch (control.kind) {
            case afx::ControlClass::Static:
                // A grey frame carries no text and need not be a label; only its focus policy is
                // checked.
                if ((control.style & afx::style::kSsTypeMask) != afx::style::kSsGrayFrame) {
                    ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
                    EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), text);
                }
                EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
                break;
            case afx::ControlClass::Edit:
                ASSERT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
                EXPECT_EQ(qobject_cast<QLineEdit*>(widget)->echoMode(),
                          control.id == res::IDC_PASSWORD ? QLineEdit::Password
                                                          : QLineEdit::Normal);
                break;
            case afx::ControlClass::Button:
                ASSERT_NE(qobject_cast<QAbstractButton*>(widget), nullptr);
                EXPECT_EQ(qobject_cast<QAbstractButton*>(widget)->text(), text);
                break;
            case afx::ControlClass::UpDown:
                EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
                break;
            }
        }

        // Access keys of the labels lead to the next field.
        for (QWidget* widget : children) {
            auto* label = qobject_cast<QLabel*>(widget);
            if (label && label->text().contains('&')) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
        // The second control of the template is the label of the minutes field.
        EXPECT_EQ(qobject_cast<QLabel*>(children[1])->buddy(), Control(d, res::IDC_MINUTES));

        // The default button, and the one check box.
        EXPECT_TRUE(ControlAs<QPushButton>(d, res::IDC_HIDE_AND_CHECK)->isDefault());
        EXPECT_FALSE(ControlAs<QPushButton>(d, afx::IDOK)->isDefault());
        // The cast gives null for any other class, so this also proves that the control is a check
        // box.
        EXPECT_NE(ControlAs<QCheckBox>(d, res::IDC_PLAY_SOUND), nullptr);

        // Tab order, from the minutes field, which has the focus, round again.
        EXPECT_EQ(d.GetFocusedDlgItem(), res::IDC_MINUTES);
        std::vector<int> order;
        QWidget* at = Control(d, res::IDC_MINUTES);
        // Nine tab stops and one step more: the tenth entry must be the minutes field again, which
        // shows that the chain closes.
        for (int i = 0; i < 10; ++i) {
            order.push_back(at->property(qt::kControlIdProperty).toInt());
            do
                at = at->nextInFocusChain();
            // Qt's focus chain also holds labels, hidden controls and inner widgets. The walk
            // moves on at least once and then passes over whatever Tab would not stop at, such as
            // the hidden sign-in button.
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible() ||
                   !at->property(qt::kControlIdProperty).isValid());
        }
        EXPECT_EQ(order, (std::vector<int>{res::IDC_MINUTES, res::IDC_SERVER, res::IDC_USER,
                                           res::IDC_PASSWORD, res::IDC_OPEN_MAIL_WITH,
                                           res::IDC_HIDE_AND_CHECK, 1, res::IDC_PLAY_SOUND,
                                           res::IDC_SHOW_SENDERS, res::IDC_MINUTES}));

        // Typed input of the minutes field is digits only; other fields take all.
        auto* minutes = ControlAs<QLineEdit>(d, res::IDC_MINUTES);
        minutes->clear();
        // The letters, the minus sign and the blank are refused one by one, and the 4 and the 2
        // remain.
        QTest::keyClicks(minutes, "4a-2 x");
        EXPECT_EQ(minutes->text(), "42");
        auto* server = ControlAs<QLineEdit>(d, res::IDC_SERVER);
        server->clear();
        QTest::keyClicks(server, "a-2 x");
        EXPECT_EQ(server->text(), "a-2 x");
        d.EndDialog(static_cast<int>(afx::IDOK));
    };
    // A failed ASSERT inside the callback returns from the callback alone and never reaches its
    // EndDialog. The timer then ends the run with -2, a result that no test here expects, so the
    // failure shows instead of a hang.
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
    EXPECT_TRUE(dialog.initBeforeShow) << "OnInitDialog runs before the window is shown";
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window is destroyed";
}

// A screen reader names each field by its own label, the one just before it whose
// access key reaches it; the heading "Email &Account" labels nothing, though its
// key still leads to the server field.
TEST_F(QtDialog, EachFieldHasExactlyItsOwnLabel) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        struct Case {
            int field;
            const char* name;
        };
        for (const Case& c :
             {Case{res::IDC_MINUTES, "Check Emails every.."},
              Case{res::IDC_SERVER, "Server address:"}, Case{res::IDC_USER, "Username:"},
              Case{res::IDC_PASSWORD, "Password:"}}) {
            SCOPED_TRACE(c.name);
            QAccessibleInterface* field =
                QAccessible::queryAccessibleInterface(Control(d, c.field));
            ASSERT_NE(field, nullptr);
            // The accessible name is the label's text without the mark of its access key.
            EXPECT_EQ(field->text(QAccessible::Name), c.name);
            // The relation is checked from both ends: the field has one label, and that label
            // names one field, this one. A heading tied to the server field as well would make two
            // labels here.
            const auto labels = field->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0].first->text(QAccessible::Name), c.name);
            const auto labelled = labels[0].first->relations(QAccessible::Labelled);
            ASSERT_EQ(labelled.size(), 1);
            EXPECT_EQ(labelled[0].first->object(), Control(d, c.field));
        }

        // Every access key of a label leads to the field after it.
        QWidget* window = qt::DialogOf(d.m_hWnd);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "access keys work in the active window";
        // The server field is reached by two keys: A comes from the heading, R is the other. The
        // remaining fields have one key each.
        for (const auto& [key, field] :
             {std::pair{Qt::Key_A, res::IDC_SERVER}, std::pair{Qt::Key_U, res::IDC_USER},
              std::pair{Qt::Key_R, res::IDC_SERVER}, std::pair{Qt::Key_P, res::IDC_PASSWORD},
              std::pair{Qt::Key_E, res::IDC_MINUTES}}) {
            // The focus returns to the check box before each key, so a key that does nothing
            // cannot pass because of the one before it.
            ASSERT_TRUE(d.GotoDlgCtrl(res::IDC_PLAY_SOUND));
            QTest::keyClick(Control(d, res::IDC_PLAY_SOUND), key, Qt::AltModifier);
            EXPECT_EQ(d.GetFocusedDlgItem(), field)
                << "Alt+" << QKeySequence(key).toString().toStdString();
        }
        d.EndDialog(static_cast<int>(afx::IDOK));
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
}

TEST_F(QtDialog, UpDownStepsThroughOneTo3600WithTheUpArrowRaising) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        auto* minutes = ControlAs<QLineEdit>(d, res::IDC_MINUTES);
        std::vector<QToolButton*> arrows;
        for (QObject* child : Control(d, res::IDC_MINUTES_SPIN)->children())
            if (auto* arrow = qobject_cast<QToolButton*>(child))
                arrows.push_back(arrow);
        ASSERT_EQ(arrows.size(), 2u);
        // The arrows are told apart by the way they point, so their order among the children does
        // not matter.
        QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
        QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];

        minutes->setText("5");
        up->click();
        EXPECT_EQ(minutes->text(), "6");
        down->click();
        down->click();
        EXPECT_EQ(minutes->text(), "4");
        minutes->setText("3599");
        // The arrow keys in the field step like the two buttons. The first press goes from 3599 to
        // 3600, and the second has no effect.
        QTest::keyClick(minutes, Qt::Key_Up);
        QTest::keyClick(minutes, Qt::Key_Up);
        EXPECT_EQ(minutes->text(), "3600") << "held at the top, without separators";
        minutes->setText("1");
        QTest::keyClick(minutes, Qt::Key_Down);
        EXPECT_EQ(minutes->text(), "1") << "held at the bottom";
        // The last valid position is the 1 left by the step before, so the up arrow gives 2. This
        // check depends on the lines above it.
        minutes->setText("99999");
        up->click();
        EXPECT_EQ(minutes->text(), "2") << "a number outside the range: from the last position";
        d.EndDialog(static_cast<int>(afx::IDOK));
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
}

TEST_F(QtDialog, ControlsShowHideAndEnableAndEditsTellEachChange) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        // A hidden button takes no Tab and no click until the program shows it.
        EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_SIGN_IN));
        EXPECT_TRUE(d.ShowDlgItem(res::IDC_SIGN_IN, TRUE));
        EXPECT_TRUE(Control(d, res::IDC_SIGN_IN)->isVisible());
        EXPECT_TRUE(d.IsDlgItemVisible(res::IDC_SIGN_IN));
        EXPECT_TRUE(d.EnableDlgItem(res::IDC_SIGN_IN, FALSE));
        EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_SIGN_IN));
        // This click falls on a disabled button and must give no command. The same click after
        // enabling gives the single command expected at the end.
        QTest::mouseClick(Control(d, res::IDC_SIGN_IN), Qt::LeftButton);
        EXPECT_TRUE(d.EnableDlgItem(res::IDC_SIGN_IN, TRUE));
        QTest::mouseClick(Control(d, res::IDC_SIGN_IN), Qt::LeftButton);
        EXPECT_FALSE(d.ShowDlgItem(4711, TRUE)) << "no such control";

        // Typed or set by the program, each change of an edit is told.
        d.changedEdits.clear();
        ASSERT_TRUE(d.GotoDlgCtrl(res::IDC_SERVER));
        // Two keys are two changes, so the server field appears twice, followed by one entry for
        // the user field, which is set in a single call.
        QTest::keyClicks(Control(d, res::IDC_SERVER), "ab");
        d.SetDlgItemText(res::IDC_USER, "jo");
        EXPECT_EQ(d.changedEdits,
                  (std::vector<int>{res::IDC_SERVER, res::IDC_SERVER, res::IDC_USER}));
        d.EndDialog(IDOK);
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Commands(), (std::vector<UINT>{static_cast<UINT>(res::IDC_SIGN_IN)}))
        << "only the enabled button's click";
}

TEST_F(QtDialog, KeysRouteAsTheDialogManagerDoes) {
    struct Case {
        const char* name;
        int focus; // the control that has the focus
        Qt::Key key;
        std::intptr_t result;
        std::vector<UINT> commands;
    };
    const int kHide = res::IDC_HIDE_AND_CHECK;
    // Escape gives command 2 from any field. Enter goes to the default button, 1007, from an edit
    // or the check box, but a focused push button takes Enter itself, so on the exit button it
    // gives 1. Both Return and the keypad's Enter are tried.
    for (const Case& c :
         {Case{"EscapeIsCancel", res::IDC_SERVER, Qt::Key_Escape, 2, {2}},
          Case{"EnterInAFieldIsTheDefaultButton", res::IDC_PASSWORD, Qt::Key_Return, kHide, {1007}},
          Case{"EnterOnTheCheckBoxIsTheDefaultButton",
               res::IDC_PLAY_SOUND,
               Qt::Key_Enter,
               kHide,
               {1007}},
          Case{"EnterOnTheFocusedExitButtonIsOk", 1, Qt::Key_Return, 1, {1}},
          Case{"SpaceOnAButtonClicksIt", res::IDC_HIDE_AND_CHECK, Qt::Key_Space, kHide, {1007}}}) {
        SCOPED_TRACE(c.name);
        TestDialog dialog(res::IDD_MAIN);
        // Makes the default button's command end the run, so that DoModal returns its id and the
        // case can compare it. Escape and the exit button end the run on their own.
        dialog.endingCommands = {kHide};
        dialog.whileRunning = [&c](TestDialog& d) {
            ASSERT_TRUE(d.GotoDlgCtrl(c.focus));
            QTest::keyClick(Control(d, c.focus), c.key);
        };
        Watchdog(dialog);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.Commands(), c.commands);
    }
}

TEST_F(QtDialog, HelpKeyAndHidingLeaveTheRunGoing) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        QTest::keyClick(Control(d, res::IDC_SERVER), Qt::Key_F1);
        // ShowWindow returns whether the window was visible before the call, not whether the call
        // worked.
        EXPECT_FALSE(d.ShowWindow(SW_HIDE) == FALSE) << "it was visible";
        // The callback returns first and the event loop runs for 100 ms. Had hiding ended the run,
        // the window would be gone before this timer asked for it.
        QTimer::singleShot(100, [&d] {
            EXPECT_TRUE(afx::IsWindow(d.m_hWnd)) << "hiding did not end the run";
            EXPECT_FALSE(d.IsWindowVisible());
            d.EndDialog(static_cast<int>(afx::IDOK));
        });
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
    EXPECT_TRUE(dialog.Commands().empty()) << "F1 gave no command";
}

TEST_F(QtDialog, CloseBoxIsTheSystemCommandCloseThenWmCloseThenCancel) {
    TestDialog dialog(res::IDD_MAIN);
    // There is no EndDialog here: the run must end through the chain of messages that closing sets
    // off.
    dialog.whileRunning = [](TestDialog& d) { qt::DialogOf(d.m_hWnd)->close(); };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDCANCEL));
    // The count is asserted first because the entries are then read by index, in the order in
    // which they arrived.
    ASSERT_EQ(dialog.received.size(), 3u);
    EXPECT_EQ(dialog.received[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(dialog.received[0].wParam, SC_CLOSE);
    EXPECT_EQ(dialog.received[1].message, WM_CLOSE);
    EXPECT_EQ(dialog.received[2].message, WM_COMMAND);
    EXPECT_EQ(LOWORD(dialog.received[2].wParam), afx::IDCANCEL);
}

TEST_F(QtDialog, ClickOnExitRunsOkWhichTakesTheFormAndEnds) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.exchange = true;
    // The form is already filled when the callback runs, so the values set here replace the
    // initial ones and are what OK must read back.
    dialog.whileRunning = [](TestDialog& d) {
        EXPECT_EQ(ControlAs<QLineEdit>(d, res::IDC_MINUTES)->text(), "5") << "the form was filled";
        ControlAs<QLineEdit>(d, res::IDC_SERVER)->setText("pop.example.org");
        ControlAs<QCheckBox>(d, res::IDC_PLAY_SOUND)->setChecked(false);
        // Control 1 is the button with the OK id. Its click alone takes the form and ends the run,
        // so the members can be compared after the window is gone.
        QTest::mouseClick(Control(d, 1), Qt::LeftButton);
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
    EXPECT_EQ(dialog.m_strServer, "pop.example.org");
    EXPECT_EQ(dialog.m_bPlaySound, 0);
}

// Every text of the program's dialogs fits its control in each language, the notes
// under the fields included, at their longest.
std::vector<std::string> Misfits(QWidget* window) {
    std::vector<std::string> misfits;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !widget->property(qt::kControlIdProperty).isValid())
            continue;
        // These stay empty for widgets that are neither a label with text, a check box nor a push
        // button, so edits, frames and pictures are not reported.
        QString text;
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            // A label that wraps needs the lines it wraps into; one that does not, its line.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height()
                                  : label->sizeHint().width() <= label->width();
            if (!fits)
                misfits.push_back("\"" + label->text().toStdString() + "\": needs " +
                                  std::to_string(label->sizeHint().width()) + "x" +
                                  std::to_string(label->heightForWidth(label->width())) + ", has " +
                                  std::to_string(label->width()) + "x" +
                                  std::to_string(label->height()));
            // Labels are judged completely above; the width test at the end is for buttons only.
            continue;
        }
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            text = box->text();
            // The size hint includes the box itself and the gap before the text.
            needed = box->sizeHint().width();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            // The mark of the access key is not drawn, so it is not measured. The 6 pixels leave
            // room for the button's edges.
            needed = button->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 6;
        }
        if (!text.isEmpty() && needed > widget->width())
            misfits.push_back("\"" + text.toStdString() + "\": needs width " +
                              std::to_string(needed) + ", has " + std::to_string(widget->width()));
    }
    return misfits;
}

TEST_F(QtDialog, EveryTextFitsInEachLanguage) {
    for (const afx::Language language : {afx::Language::English, afx::Language::German}) {
        SCOPED_TRACE(language == afx::Language::English ? "English" : "German");
        // Set before the dialog is built, so that the template and its texts come in this
        // language.
        afx::SetResourceLanguage(language);
        for (const unsigned id : {res::IDD_MAIN, res::IDD_ABOUTBOX}) {
            SCOPED_TRACE(id);
            TestDialog dialog(id);
            AfxGetApp()->m_pMainWnd = &dialog;
            // A value that cannot pass: if the callback never runs, the comparison with an empty
            // list fails.
            std::vector<std::string> misfits{"not run"};
            dialog.whileRunning = [&misfits, id](TestDialog& d) {
                // Only the settings form has notes. They are filled with long texts here because
                // their room would otherwise be measured empty.
                if (id == res::IDD_MAIN) {
                    CString offer;
                    AfxFormatString2(offer, res::IDS_NOTE_NOT_ENCRYPTED_OFFER, "mail.example.com",
                                     "");
                    d.SetDlgItemText(res::IDC_SERVER_NOTE, offer);
                    CString locked;
                    locked.LoadString(res::IDS_NOTE_PASSWORD_LOCKED);
                    d.SetDlgItemText(res::IDC_PASSWORD_NOTE, locked);
                }
                // Measured while the dialog runs, since its widgets do not outlive DoModal.
                misfits = Misfits(qt::WidgetOf(d.m_hWnd));
                d.EndDialog(static_cast<int>(afx::IDOK));
            };
            Watchdog(dialog);
            dialog.DoModal();
            EXPECT_EQ(misfits, std::vector<std::string>{});
        }
    }
    // The language outlives this test, and the tests after it compare English texts.
    afx::SetResourceLanguage(afx::Language::English);
}

TEST_F(QtDialog, FailedExchangeShowsItsBoxThenSelectsTheMinutes) {
    TestDialog dialog(res::IDD_MAIN);
    AfxGetApp()->m_pMainWnd = &dialog;
    dialog.exchange = true;
    std::optional<SeenBox> seen;
    dialog.whileRunning = [&seen](TestDialog& d) {
        ControlAs<QLineEdit>(d, res::IDC_SERVER)->setText("pop.example.org");
        // Text set by the program bypasses the digits-only filter for typing, so the leading blank
        // stays. With it the text is 5 characters long, which is where the selection must end.
        ControlAs<QLineEdit>(d, res::IDC_MINUTES)->setText(" 3601");
        ControlAs<QCheckBox>(d, res::IDC_PLAY_SOUND)->setChecked(false);
        // The focus starts on another field, so that its move to the minutes field can be seen.
        d.GotoDlgCtrl(res::IDC_USER);
        // Armed first, because UpdateData does not return until the box it raises has been
        // answered.
        AnswerNextBox(seen);
        EXPECT_FALSE(d.UpdateData(TRUE));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->text, "Please enter an integer between 1 and 3600.");
        EXPECT_EQ(seen->title, QString::fromUtf8(AfxGetApp()->m_pszAppName));
        EXPECT_EQ(seen->icon, QMessageBox::Warning);
        EXPECT_EQ(seen->buttons, 1);
        EXPECT_EQ(seen->parent, qt::WidgetOf(d.m_hWnd)) << "owned by the main window";
        EXPECT_EQ(d.GetFocusedDlgItem(), res::IDC_MINUTES);
        const auto* minutes = ControlAs<QLineEdit>(d, res::IDC_MINUTES);
        ASSERT_NE(minutes, nullptr);
        EXPECT_EQ(minutes->selectionStart(), 0);
        EXPECT_EQ(minutes->selectionEnd(), 5);
        d.EndDialog(static_cast<int>(afx::IDCANCEL));
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDCANCEL));
    EXPECT_EQ(dialog.m_strServer, "pop.example.org");
    // The number was stored before its range was tested, so the refused 3601 stays in the member.
    EXPECT_EQ(dialog.m_nMinutes, 3601);
    // The box was unchecked above, but its step comes after the failure and was skipped, so the
    // member keeps its 1.
    EXPECT_EQ(dialog.m_bPlaySound, 1);
}

TEST_F(QtDialog, BoxesAreShownWhileTheirOwnerIsHidden) {
    TestDialog dialog(res::IDD_MAIN);
    AfxGetApp()->m_pMainWnd = &dialog;
    std::optional<SeenBox> framework;
    std::optional<SeenBox> owned;
    dialog.whileRunning = [&](TestDialog& d) {
        // With the owner hidden, a box that followed its owner's visibility would not appear, and
        // the poll would find nothing to answer.
        d.ShowWindow(SW_HIDE);
        AnswerNextBox(framework);
        EXPECT_EQ(AfxMessageBox("Hallo"), 1);
        // The first call was used up by the first box, so the second box needs its own.
        AnswerNextBox(owned);
        EXPECT_EQ(
            d.MessageBox("Unable to connect to server", "'Mobrik?' Connection Error", MB_ICONERROR),
            1);
        d.EndDialog(static_cast<int>(afx::IDOK));
    };
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
    // The notes are compared after the run. An empty one means that no box was seen, so it is
    // asserted before it is read.
    ASSERT_TRUE(framework.has_value());
    EXPECT_TRUE(framework->visible);
    // Called with the text alone, the framework's box takes the warning icon and the application's
    // name. The dialog's own box shows the title and the error icon it was given.
    EXPECT_EQ(framework->icon, QMessageBox::Warning);
    EXPECT_EQ(framework->title, QString::fromUtf8(AfxGetApp()->m_pszAppName));
    ASSERT_TRUE(owned.has_value());
    EXPECT_TRUE(owned->visible);
    EXPECT_EQ(owned->icon, QMessageBox::Critical);
    EXPECT_EQ(owned->title, "'Mobrik?' Connection Error");
    EXPECT_EQ(owned->text, "Unable to connect to server");
    EXPECT_EQ(owned->buttons, 1);
}

TEST_F(QtDialog, AboutBoxIsOwnedByTheMainWindowAndCentredOverIt) {
    TestDialog mainWindow(res::IDD_MAIN);
    AfxGetApp()->m_pMainWnd = &mainWindow;
    std::intptr_t aboutResult = 0;
    // The about box runs its own modal loop inside the callback of the main window's run. The main
    // window is ended only after the inner DoModal has returned, so the owner outlives the box.
    mainWindow.whileRunning = [&aboutResult](TestDialog& main) {
        TestDialog about(res::IDD_ABOUTBOX);
        about.whileRunning = [&main](TestDialog& a) {
            QWidget* window = qt::WidgetOf(a.m_hWnd);
            QWidget* owner = qt::WidgetOf(main.m_hWnd);
            EXPECT_EQ(window->windowTitle(), "About Mobrik");
            EXPECT_EQ(window->parentWidget(), owner);
            EXPECT_EQ(window->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint)
                << "above its topmost owner";
            // Centred on its owner's frame, where the main window is centred on the work area.
            EXPECT_LE((window->frameGeometry().center() - owner->frameGeometry().center())
                          .manhattanLength(),
                      FrameSlack(window));
            EXPECT_EQ(a.GetFocusedDlgItem(), 1) << "the OK button, its only tab stop";
            QLabel* picture = nullptr;
            // The first label among the children is the picture; later ones hold text.
            for (QObject* child : window->children())
                if (auto* label = qobject_cast<QLabel*>(child); label && !picture)
                    picture = label;
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->pixmap().isNull()) << "the application's icon";
            EXPECT_EQ(picture->size(), QSize(32, 32));
            // Enter on the focused OK button must end the box by itself, which gives the IDOK
            // compared at the end.
            QTest::keyClick(Control(a, 1), Qt::Key_Return);
        };
        Watchdog(about);
        aboutResult = about.DoModal();
        main.EndDialog(static_cast<int>(afx::IDOK));
    };
    Watchdog(mainWindow);
    EXPECT_EQ(mainWindow.DoModal(), static_cast<int>(afx::IDOK));
    EXPECT_EQ(aboutResult, static_cast<int>(afx::IDOK));
}

TEST_F(QtDialog, EndedDuringInitialisationIsNeverShown) {
    class EndsAtOnce : public CDialog {
    public:
        EndsAtOnce() : CDialog(res::IDD_MAIN) {}
        // Starts as true, so the test also fails if WM_DESTROY never arrives.
        bool shown = true;

    protected:
        BOOL OnInitDialog() override {
            // Ends the run before its loop has started. DoModal must still return this value and
            // destroy the window without showing it.
            EndDialog(static_cast<int>(afx::IDCANCEL));
            return TRUE;
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // The last moment at which the window can be asked; after DoModal it no longer exists.
            // The message still goes on to the base class.
            if (message == WM_DESTROY)
                shown = IsWindowVisible();
            return CDialog::WindowProc(message, wParam, lParam);
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDCANCEL));
    EXPECT_FALSE(dialog.shown);
}

TEST_F(QtDialog, AHiddenStartStaysHiddenUntilTheProgramShowsIt) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.StartHidden();
    // Noted in the callback and compared after the run: first hidden although the run is under
    // way, then visible as soon as ShowWindow returns.
    std::vector<bool> visible;
    dialog.whileRunning = [&visible](TestDialog& d) {
        visible.push_back(d.IsWindowVisible());
        d.ShowWindow(SW_SHOW);
        visible.push_back(d.IsWindowVisible());
        d.EndDialog(static_cast<int>(afx::IDOK));
    };
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(afx::IDOK));
    EXPECT_EQ(visible, (std::vector<bool>{false, true}));
}

TEST_F(QtDialog, UnknownTemplateCannotBeCreated) {
    // No template has this id, so no window is created and DoModal returns -1 without starting a
    // run.
    CDialog dialog(4711);
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace

// Qt needs its application object before the first widget, and the tests reach the framework's
// through AfxGetApp(). Both are locals of main, so they outlive every test.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CWinApp app("mobrik-dialog-test");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
