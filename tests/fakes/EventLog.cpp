/*
 * Keeps one process-wide list of recorded calls, in the order they happened, and answers questions
 * about it. Record appends an event with its numbers, texts and a readable form; the query
 * functions filter that list by name, leading numbers or a predicate and return copies or counts.
 * ResetAll runs the registered reset functions and then empties the list, so each test can start
 * afresh.
 */
#include "tests/fakes/EventLog.h"

#include <algorithm>

namespace fake {

namespace {

// A local static is built on first use, so ResetWithAll objects at namespace scope can register
// before main, whatever the order of initialisation.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

// Numbers come before texts: "Move" with 3, 4 and "a" gives "Move(3, 4, a)", and a call without
// either stays "Move".
std::string Show(const std::string& call, const std::vector<long long>& numbers,
                 const std::vector<std::string>& texts) {
    if (numbers.empty() && texts.empty())
        return call;
    std::string shown = call + "(";
    const char* separator = "";
    for (const long long number : numbers) {
        shown += separator + std::to_string(number);
        separator = ", ";
    }
    for (const std::string& text : texts) {
        shown += separator + text;
        separator = ", ";
    }
    return shown + ")";
}

} // namespace

bool Event::Is(std::string_view name, std::initializer_list<long long> leading) const {
    // The size check must come first, as std::equal reads as many numbers as leading has.
    return call == name && numbers.size() >= leading.size() &&
           std::equal(leading.begin(), leading.end(), numbers.begin());
}

std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
}

void Record(std::string call, std::vector<long long> numbers, std::vector<std::string> texts,
            bool failed, std::string shown) {
    // Built before the arguments are moved away below.
    if (shown.empty())
        shown = Show(call, numbers, texts) + (failed ? " failed" : "");
    Events().push_back(
        {std::move(call), std::move(numbers), std::move(texts), failed, std::move(shown)});
}

std::vector<Event> Calls(std::string_view call) {
    std::vector<Event> matching;
    for (const Event& event : Events())
        if (event.call == call)
            matching.push_back(event);
    return matching;
}

std::size_t Count(std::string_view call) {
    return static_cast<std::size_t>(
        std::count_if(Events().begin(), Events().end(),
                      [call](const Event& event) { return event.call == call; }));
}

std::vector<std::string> Shown(std::initializer_list<std::string_view> calls) {
    std::vector<std::string> shown;
    // An empty list of names selects every event.
    for (const Event& event : Events())
        if (calls.size() == 0 || std::find(calls.begin(), calls.end(), event.call) != calls.end())
            shown.push_back(event.shown);
    return shown;
}

std::vector<std::string> ShownIf(const std::function<bool(const Event&)>& keep) {
    std::vector<std::string> shown;
    for (const Event& event : Events())
        if (keep(event))
            shown.push_back(event.shown);
    return shown;
}

bool Happened(std::string_view call, std::initializer_list<long long> leading) {
    return std::any_of(Events().begin(), Events().end(),
                       [&](const Event& event) { return event.Is(call, leading); });
}

ResetWithAll::ResetWithAll(void (*reset)()) {
    Resets().push_back(reset);
}

void ResetAll() {
    for (const auto reset : Resets())
        reset();
    // Cleared last, so events recorded by the reset functions go too.
    Events().clear();
}

} // namespace fake
