#include "tests/fakes/EventLog.h"

namespace fake {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

void Record(std::string event) {
    Events().push_back(std::move(event));
}

std::vector<std::string> EventsStartingWith(const std::string& prefix) {
    std::vector<std::string> matching;
    for (const auto& event : Events())
        if (event.rfind(prefix, 0) == 0)
            matching.push_back(event);
    return matching;
}

} // namespace fake
