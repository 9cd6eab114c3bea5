// Files of the user's cache folder: $XDG_CACHE_HOME/<folder>/ (by default
// ~/.cache/<folder>/) on Linux, %LOCALAPPDATA%\<folder>\ on Windows. What they hold
// can be rebuilt; losing it costs a repeat, never a failure.
//
// Linked, not chosen at run time: every function declared here is defined by
// afx_CacheFile (framework/<backend>/CacheFile.cpp) in the program and again by
// fake_CacheFile (tests/fakes/FakeCacheFile.cpp) in the tests that link the fake in its
// place.
#pragma once

#include "framework/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace afx {

// The whole of file name in the cache folder folder. FALSE, with contents empty,
// when it is missing, no plain file (a link is not followed), larger than nMaxBytes
// or cannot be read.
BOOL ReadCacheFile(LPCTSTR folder, LPCTSTR name, std::string& contents, std::size_t nMaxBytes);

// Replaces file name in the cache folder folder (created for the user alone when
// missing) with contents, atomically: a reader sees the old file or the new one,
// also after a crash. The new file is readable by the user alone; a link in its
// place is replaced, never followed. FALSE when it could not be written (the old
// file stays). Safe to call from any thread.
BOOL WriteCacheFile(LPCTSTR folder, LPCTSTR name, std::string_view contents);

} // namespace afx
