#include "framework/WindowTimers.h"

#include "framework/Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <utility>

namespace afx {

namespace {

// The shortest and longest periods the Win32 timers accept.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = INT_MAX;

using TimerKey = std::pair<HWND, UINT_PTR>;

struct TimerRecord {
    std::unique_ptr<QTimer> timer;
    // Each start of the timer gets a new generation, so that a tick posted for
    // an earlier start (or a stopped timer) finds itself stale.
    unsigned long generation = 0;
    bool tickPending = false;
};

std::map<TimerKey, TimerRecord>& Timers() {
    static std::map<TimerKey, TimerRecord> timers;
    return timers;
}

unsigned long NextGeneration() {
    static unsigned long last = 0;
    return ++last;
}

// A tick waiting in the event queue, delivered as WM_TIMER like other messages.
class TickEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    TickEvent(TimerKey key, unsigned long generation)
        : QEvent(Kind()), m_key(key), m_generation(generation) {}

    void Deliver() const {
        auto& timers = Timers();
        const auto it = timers.find(m_key);
        if (it == timers.end() || it->second.generation != m_generation)
            return; // stopped or restarted since
        it->second.tickPending = false;
        CWnd* wnd = CWnd::FromHandle(m_key.first);
        if (!wnd) {
            timers.erase(it); // the window has ended; its timers end with it
            return;
        }
        // The handler may stop or restart this very timer: touch no record after this.
        wnd->Dispatch(WM_TIMER, m_key.second, 0);
    }

private:
    TimerKey m_key;
    unsigned long m_generation;
};

class TickReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != TickEvent::Kind())
            return QObject::event(event);
        static_cast<TickEvent*>(event)->Deliver();
        return true;
    }
};

TickReceiver* TheReceiver() {
    static TickReceiver* receiver = new TickReceiver; // lives as long as the process
    return receiver;
}

void OnTimeout(TimerKey key) {
    auto& timers = Timers();
    const auto it = timers.find(key);
    if (it == timers.end() || it->second.tickPending)
        return; // at most one tick of a timer waits
    it->second.tickPending = true;
    QCoreApplication::postEvent(TheReceiver(), new TickEvent(key, it->second.generation));
}

} // namespace

namespace detail {

UINT_PTR StartWindowTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse) {
    if (!IsWindow(hWnd))
        return 0;
    const TimerKey key{hWnd, nIDEvent};
    TimerRecord& record = Timers()[key];
    if (!record.timer) {
        record.timer = std::make_unique<QTimer>();
        // Win32 timers do not drift by a twentieth of their period, as Qt's coarse ones may.
        record.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(record.timer.get(), &QTimer::timeout, [key] { OnTimeout(key); });
    }
    // Replacing a running timer starts its period anew and forgets a waiting tick.
    record.generation = NextGeneration();
    record.tickPending = false;
    const UINT period = std::clamp(nElapse, kMinimumPeriod, kMaximumPeriod);
    record.timer->start(static_cast<int>(period));
    return nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL StopWindowTimer(HWND hWnd, UINT_PTR nIDEvent) {
    // A tick still waiting in the queue finds no record and is dropped.
    return Timers().erase(TimerKey{hWnd, nIDEvent}) > 0 ? TRUE : FALSE;
}

} // namespace detail

} // namespace afx
