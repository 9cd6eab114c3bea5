// Runs this test program again as a child process, for tests whose cases each need
// a process of their own, and reports how the child ended in terms that tell a
// crash from a failed start.
#pragma once

#include <string>
#include <vector>

namespace faults_test {

struct ChildRun {
    bool started = false; // false: the child never ran (why: in failure)
    std::string failure;  // why it could not be started or waited for
    int exitCode = -1;    // the child's own exit code (on Linux, -1 after a signal)
    std::string ending;   // how it ended: "exit code 1", "exception 0xC0000005", "signal 11 (...)"
    std::string output;   // its standard output and standard error, interleaved
};

// This program with the arguments, its standard output and error read until it ends.
// Safe to call from many threads at once: no child holds another child's pipe, so
// each run ends when its own child does.
ChildRun RunSelf(const std::vector<std::string>& arguments);

} // namespace faults_test
