// GLib's headers before Qt's: they use the word `signals`, which Qt defines.
#include <gio/gio.h>

#include "framework/Launch.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Web addresses and the mail program by GIO's reading of the XDG MIME applications rules (the
// mimeapps.list files of the user, the desktop and the system, then the desktop
// files' MimeType lists); GIO also drops the Exec line's field codes when no
// address is given, and starts it detached, so no child is left to reap.

namespace afx {

namespace {

constexpr char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";

struct GObjectFree {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::unique_ptr<GAppInfo, GObjectFree> DefaultMailProgram() {
    return std::unique_ptr<GAppInfo, GObjectFree>(g_app_info_get_default_for_uri_scheme("mailto"));
}

} // namespace

BOOL OpenWebAddress(LPCTSTR lpszAddress) {
    if (!IsWebAddress(lpszAddress))
        return FALSE;
    const QUrl url(QString::fromUtf8(lpszAddress), QUrl::StrictMode);
    if (!url.isValid())
        return FALSE;
    // GIO's handler of the scheme, by the same rules as the mail program's (and
    // through the desktop portal in a sandbox); xdg-open would need a display to
    // find it, Qt's platform plugin may have no URL handling at all (offscreen).
    GError* error = nullptr;
    const gboolean opened =
        g_app_info_launch_default_for_uri(url.toEncoded().constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return opened ? TRUE : FALSE;
}

BOOL RunCommandLine(LPCTSTR lpszCommandLine, LPCTSTR lpszActivationToken) {
    const std::vector<std::string> arguments =
        SplitCommandLine(lpszCommandLine ? lpszCommandLine : "");
    if (arguments.empty())
        return FALSE;
    QProcess process;
    process.setProgram(QString::fromStdString(arguments.front()));
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        rest << QString::fromStdString(arguments[i]);
    process.setArguments(rest);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (lpszActivationToken && *lpszActivationToken)
        environment.insert(QString::fromLatin1(kTokenVariable),
                           QString::fromUtf8(lpszActivationToken));
    else
        environment.remove(QString::fromLatin1(kTokenVariable));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached() ? TRUE : FALSE;
}

BOOL HasDefaultMailProgram() {
    return DefaultMailProgram() ? TRUE : FALSE;
}

BOOL StartDefaultMailProgram(LPCTSTR lpszActivationToken) {
    const auto program = DefaultMailProgram();
    if (!program)
        return FALSE;
    const std::unique_ptr<GAppLaunchContext, GObjectFree> context(g_app_launch_context_new());
    if (lpszActivationToken && *lpszActivationToken)
        g_app_launch_context_setenv(context.get(), kTokenVariable, lpszActivationToken);
    else
        g_app_launch_context_unsetenv(context.get(), kTokenVariable);
    GError* error = nullptr;
    const gboolean started = g_app_info_launch(program.get(), nullptr, context.get(), &error);
    if (error)
        g_error_free(error);
    return started ? TRUE : FALSE;
}

} // namespace afx
