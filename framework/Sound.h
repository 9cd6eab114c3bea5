// Sounds of the program's own resources.
//
// Linked, not chosen at run time: PlaySound is defined by afx_Sound
// (framework/<backend>/Sound.cpp) in the program and again by fake_Sound
// (tests/fakes/FakeSound.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

namespace afx {

constexpr DWORD SND_ASYNC = 0x00000001;
constexpr DWORD SND_RESOURCE = 0x00040004;

// A resource's number in place of its name, as the platform spells it.
inline LPCTSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(id));
}

// Plays the WAVE resource pszSound (a MAKEINTRESOURCE number) of module hmod (null:
// the program's own module). With SND_ASYNC it returns at once and the sound plays
// on; a sound that is still playing is cut off by the new one. pszSound null stops
// the sound that plays. False when there is no such resource, or fdwSound asks for
// anything other than a resource played asynchronously.
BOOL PlaySound(LPCTSTR pszSound, HINSTANCE hmod, DWORD fdwSound);

} // namespace afx
