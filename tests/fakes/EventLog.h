// One ordered log shared by all recording fakes, so tests can check the sequence
// of what the program did across concerns (icon changes, pauses, boxes, timers ...).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// One call that a fake saw: which call, its numbers and texts in the order of its
// arguments, whether the fake made it fail, and how it reads in a test's message.
struct Event {
    std::string call; // "SetTimer", "Shell_NotifyIcon", "MessageBox closed" ...
    std::vector<long long> numbers;
    std::vector<std::string> texts;
    bool failed = false;
    std::string shown; // "SetTimer(1, 420000)"

    // This call, its numbers beginning with these.
    bool Is(std::string_view name, std::initializer_list<long long> leading = {}) const;

    friend bool operator==(const Event& event, std::string_view text) {
        return event.shown == text;
    }
};

std::vector<Event>& Events();
// Logs a call. Without `shown` it reads "call(numbers..., texts...)", or "call"
// without arguments, and " failed" follows when the fake made it fail.
void Record(std::string call, std::vector<long long> numbers = {},
            std::vector<std::string> texts = {}, bool failed = false, std::string shown = {});

// The calls of that name, in order.
std::vector<Event> Calls(std::string_view call);
std::size_t Count(std::string_view call);
// How the calls of these names read, in order; with no names, every call.
std::vector<std::string> Shown(std::initializer_list<std::string_view> calls = {});
// How the calls that keep() accepts read, in order.
std::vector<std::string> ShownIf(const std::function<bool(const Event&)>& keep);
// Whether such a call was made (Event::Is).
bool Happened(std::string_view call, std::initializer_list<long long> leading = {});

// Every fake that a test program links registers here how it forgets its state
// (a static object in its own source), so that one call resets them all.
struct ResetWithAll {
    explicit ResetWithAll(void (*reset)());
};
// Resets every linked fake to its state at program start, and empties the log.
void ResetAll();

} // namespace fake
