// Recording fake of the sound concern: sounds are recorded, nothing is heard.
#pragma once

#include "framework/Sound.h"

#include <vector>

namespace fake {

struct PlayedSound {
    afx::WORD resource; // 0 for a stop
    afx::HINSTANCE module;
    afx::DWORD flags;
};

struct SoundState {
    std::vector<PlayedSound> played;
};

SoundState& Sounds();
void ResetSounds();

} // namespace fake
