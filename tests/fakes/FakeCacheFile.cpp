/*
 * Keeps cache files in a map in memory and serves reads and writes from it. ReadCacheFile,
 * WriteCacheFile and ResetCacheFiles take one mutex around their use of the shared state;
 * CacheFiles() hands out a reference without it. A refused write is still counted.
 */
#include "tests/fakes/FakeCacheFile.h"

#include "tests/fakes/EventLog.h"

#include <mutex>

using namespace afx;

namespace fake {

namespace {

// A check writes on the worker's thread; a real worker may run beside the test.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

} // namespace

CacheFileState& CacheFiles() {
    static CacheFileState state;
    return state;
}

void ResetCacheFiles() {
    const std::lock_guard<std::mutex> hold(Lock());
    CacheFiles() = CacheFileState{};
}

const ResetWithAll kResetCacheFiles(&ResetCacheFiles);

} // namespace fake

namespace afx {

BOOL ReadCacheFile(LPCTSTR folder, LPCTSTR name, std::string& contents, std::size_t nMaxBytes) {
    const std::lock_guard<std::mutex> hold(fake::Lock());
    contents.clear();
    const auto& files = fake::CacheFiles().files;
    const auto it = files.find(std::string(folder) + "/" + name);
    // The limit is inclusive: with nMaxBytes 10, ten bytes are read and eleven fail. Failure
    // leaves contents empty, as it was cleared first.
    if (it == files.end() || it->second.size() > nMaxBytes)
        return FALSE;
    contents = it->second;
    return TRUE;
}

BOOL WriteCacheFile(LPCTSTR folder, LPCTSTR name, std::string_view contents) {
    const std::lock_guard<std::mutex> hold(fake::Lock());
    auto& state = fake::CacheFiles();
    ++state.writes;
    if (state.failWrites)
        return FALSE;
    state.files[std::string(folder) + "/" + name] = std::string(contents);
    return TRUE;
}

} // namespace afx
