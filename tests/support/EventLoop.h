// The test thread's event loop, run as the program's modal loop runs it: the
// backend's timers, posted messages and bus replies arrive only while it runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#ifdef _WIN32
#include "framework/win32/Win32.h"
#else
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#endif

namespace testsupport {

using Clock = std::chrono::steady_clock;

// Handles what arrives within span (on Windows it returns once a batch is handled).
inline void PumpOnce(std::chrono::milliseconds span) {
#ifdef _WIN32
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(span.count()), QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
#else
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(span.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
#endif
}

// Runs the loop for the whole span: what a timer does meanwhile is the test's subject.
inline void PumpFor(std::chrono::milliseconds span) {
    const auto deadline = Clock::now() + span;
    for (auto now = Clock::now(); now < deadline; now = Clock::now())
        PumpOnce(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
}

// Runs the loop until done() or the end of span; done()'s last answer.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds span) {
    constexpr std::chrono::milliseconds kStep(20);
    const auto deadline = Clock::now() + span;
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline)
            return done();
        PumpOnce(std::min(kStep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
    return true;
}

// The same as an assertion that names what it waited for.
inline testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& done,
                                        std::chrono::milliseconds span = std::chrono::seconds(5)) {
    if (PumpUntil(done, span))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "timed out after " << span.count() << " ms waiting for " << what;
}

} // namespace testsupport
