// A call that cannot be given a time limit of its own (the system's name lookup),
// bounded from outside: it runs on a worker thread, and the caller stops waiting at
// the deadline. An abandoned worker finishes on its own and its result is dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace afx {

// work() gives std::optional<Result>; nothing when it gives nothing, when no
// thread could be started, or when the deadline came first.
template <typename Result, typename Work>
std::optional<Result> CallWithin(Work work, std::chrono::steady_clock::time_point deadline) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::optional<Result> result;
    };
    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([outcome, work = std::move(work)]() mutable {
            std::optional<Result> result = work();
            const std::lock_guard lock(outcome->mutex);
            outcome->done = true;
            outcome->result = std::move(result);
            outcome->finished.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock lock(outcome->mutex);
    if (!outcome->finished.wait_until(lock, deadline, [&] { return outcome->done; }))
        return std::nullopt;
    return outcome->result;
}

} // namespace afx
