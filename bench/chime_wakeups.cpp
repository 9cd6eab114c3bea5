// How often playing the new-mail sound wakes the program: plays it once, as a check
// that found new mail does, and counts the context switches of every thread of the
// process (those of threads that ended included) until it has played.
//   chime_wakeups [SECONDS]    the window counted, 2.5 s by default (the sound: 1.35 s)
// Prints the voluntary and involuntary switches in that window.
#include "framework/Sound.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr unsigned kNewMailWave = 133;

long Switches(long rusage::*field) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.*field;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.5;
    const long voluntary = Switches(&rusage::ru_nvcsw);
    const long involuntary = Switches(&rusage::ru_nivcsw);
    if (!afx::PlaySound(afx::MAKEINTRESOURCE(kNewMailWave), nullptr,
                        afx::SND_RESOURCE | afx::SND_ASYNC))
        return 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::printf("voluntary %ld involuntary %ld\n", Switches(&rusage::ru_nvcsw) - voluntary,
                Switches(&rusage::ru_nivcsw) - involuntary);
    return 0;
}
