// One ordered log shared by all recording fakes, so tests can check the sequence
// of what a Part did across concerns (icon changes, pauses, boxes, timers ...).
#pragma once

#include <string>
#include <vector>

namespace fake {

std::vector<std::string>& Events();
void Record(std::string event);
// The events that begin with prefix, in order.
std::vector<std::string> EventsStartingWith(const std::string& prefix);

} // namespace fake
