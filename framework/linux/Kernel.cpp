/*
 * Supplies a fixed system version, a pause that blocks the calling thread, and the current time as
 * UTF-8 text in the system locale's short format.
 */
#include "framework/Kernel.h"

#include <QLocale>
#include <QTime>

#include <chrono>
#include <thread>

namespace afx {

DWORD GetVersion() {
    // The low byte is the major version, the next one the minor: 0x0A gives 10, 0x00 gives 0.
    return 0x0000000A; // 10.0, as the Windows build sees it (framework/Kernel.h)
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CString GetTimeOfDayText() {
    const QByteArray text =
        QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat).toUtf8();
    return CString(text.constData(), static_cast<std::size_t>(text.size()));
}

} // namespace afx
