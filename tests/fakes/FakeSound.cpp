/*
 * Stands in for PlaySound: a sound given by number is logged, added to the shared SoundState and
 * answered TRUE. A null name passes as number 0 and is recorded too.
 */
#include "tests/fakes/FakeSound.h"

#include "tests/fakes/EventLog.h"

#include <cstdio>
#include <string>

using namespace afx;

namespace fake {

SoundState& Sounds() {
    static SoundState state;
    return state;
}

void ResetSounds() {
    Sounds() = SoundState{};
}

const ResetWithAll kResetSounds(&ResetSounds);

} // namespace fake

namespace afx {

BOOL PlaySound(LPCTSTR pszSound, HINSTANCE hmod, DWORD fdwSound) {
    const auto number = reinterpret_cast<std::uintptr_t>(pszSound);
    // A number travels in the pointer's low 16 bits, so 0x81 passes; a pointer with higher bits
    // set is refused and leaves no record.
    if (number >> 16)
        return FALSE; // this program names sounds by number only
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%lX", static_cast<unsigned long>(fdwSound));
    fake::Record("PlaySound", {static_cast<long long>(number), static_cast<long long>(fdwSound)},
                 {}, false, "PlaySound(" + std::to_string(number) + ", " + flags + ")");
    fake::Sounds().played.push_back({static_cast<WORD>(number), hmod, fdwSound});
    return TRUE;
}

} // namespace afx
