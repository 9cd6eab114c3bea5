// Sends SIGHUP to a process of the machine, from either build (the fixture's
// servers are Unix processes; Wine reaches them through a Unix program).
#pragma once

namespace checkcycle_test {

// False when the signal could not be sent.
bool Hangup(int pid);

} // namespace checkcycle_test
