// The window's thread's event loop in a test of this build's real backend (Qt or
// Win32), run until a condition holds or a deadline passes.
#pragma once

#include <chrono>

#ifdef _WIN32
#include "framework/win32/Win32.h"
#else
#include <QEventLoop>
#include <QTimer>
#endif

namespace afxtest {

// Runs the thread's event loop until done() or the deadline; done() at the end.
template <typename Done> bool PumpUntil(Done done, std::chrono::milliseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
#ifdef _WIN32
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
#else
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
#endif
    }
    return done();
}

} // namespace afxtest
