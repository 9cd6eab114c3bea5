// The Linux program: a Qt application around the application object's start-up.
#include "framework/Main.h"
#include "framework/App.h"
#include "framework/Icon.h"
#include "framework/linux/QtIcon.h"
#include "res/Resource.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>

int main(int argc, char* argv[]) {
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
    QApplication::setWindowIcon(afx::qt::IconOf(afx::LoadIcon(res::IDI_APP)));
    return afx::AfxWinMain(commandLine.constData());
}
