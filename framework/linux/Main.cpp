// The Linux program: a Qt application around the application object's start-up.
#include "framework/Main.h"
#include "framework/App.h"
#include "framework/Icon.h"
#include "framework/linux/QtIcon.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QIcon>

#include <sys/prctl.h>

#include <algorithm>
#include <climits>

namespace {

// The program's icon is its icon resource of the lowest number, as the Windows
// shell takes the first icon of a program file; 0 when it has none.
afx::UINT ProgramIconId() {
    afx::UINT lowest = UINT_MAX;
    for (const QString& name : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs)) {
        bool number = false;
        const afx::UINT id = name.toUInt(&number);
        if (number)
            lowest = std::min(lowest, id);
    }
    return lowest == UINT_MAX ? 0 : lowest;
}

} // namespace

int main(int argc, char* argv[]) {
    // The password is in memory while the program runs: no core file takes it along,
    // and other processes of the user may not read it through /proc or ptrace.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The arguments are the program's: Qt sees none of them (its own options included).
    QByteArray commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    // The name the desktop knows the program by (window class, task switcher) is
    // the application name: the program file's name.
    if (const afx::CWinApp* app = afx::AfxGetApp())
        QCoreApplication::setApplicationName(QString::fromUtf8(app->m_pszAppName));
    // The windows' icon wherever the desktop shows one for the application.
    if (const afx::UINT icon = ProgramIconId())
        QApplication::setWindowIcon(afx::qt::IconOf(afx::LoadIcon(icon)));
    return afx::AfxWinMain(commandLine.constData());
}
