// Calls that cannot be given a time limit of their own (the system's name lookup),
// bounded from outside: a call runs on a worker thread, and its callers stop waiting
// at their deadline or when told to stop. One call per key runs at a time: a caller
// that comes while one runs waits for that one and takes its result, so a lookup
// that hangs holds one thread however often it is asked for, not one per caller.
// An abandoned worker finishes on its own; its result goes to whoever still waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace afx {

template <typename Result> class SharedCalls {
public:
    // work() gives a Result. Nothing when no thread could be started, when the
    // deadline came first, or when stopped() became true (looked at on Wake).
    template <typename Work, typename Stopped>
    std::optional<Result> Call(const std::string& key, Work work,
                               std::chrono::steady_clock::time_point deadline, Stopped stopped) {
        std::unique_lock lock(m_mutex);
        std::shared_ptr<Pending>& slot = m_running[key];
        std::shared_ptr<Pending> pending = slot;
        if (!pending) {
            pending = std::make_shared<Pending>();
            try {
                std::thread([this, key, pending, work = std::move(work)]() mutable {
                    Result result = work();
                    const std::lock_guard done(m_mutex);
                    pending->result = std::move(result);
                    const auto at = m_running.find(key);
                    if (at != m_running.end() && at->second == pending)
                        m_running.erase(at);
                    m_changed.notify_all();
                }).detach();
            } catch (const std::system_error&) {
                m_running.erase(key);
                return std::nullopt;
            }
            slot = pending;
        }
        m_changed.wait_until(lock, deadline, [&] { return pending->result || stopped(); });
        return pending->result;
    }

    // Has every waiting caller look at its stopped() again.
    void Wake() {
        const std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

private:
    struct Pending {
        std::optional<Result> result;
    };
    // The workers outlive any caller: an instance lives as long as the process.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<Pending>> m_running;
};

} // namespace afx
