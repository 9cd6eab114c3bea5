// Recording fake of the worker concern: work runs when a test says so, on the test's
// own thread, and then posts its message into the fake window's queue.
#pragma once

#include "framework/Worker.h"

namespace fake {

// How many works were started and have not run yet.
int PendingWork();
// Runs every pending work in the order started, each followed by its message
// (delivered by fake::PumpPosted); the number of works run.
int RunWork();
// The next Start fails, as when no thread can be started.
void FailNextWorkerStart();

} // namespace fake
