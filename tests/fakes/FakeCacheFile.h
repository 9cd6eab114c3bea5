// Fake of the cache folder: files held in memory, keyed "folder/name".
#pragma once

#include "framework/CacheFile.h"

#include <map>
#include <string>

namespace fake {

struct CacheFileState {
    std::map<std::string, std::string> files;
    bool failWrites = false; // every write fails, the files as they were
    int writes = 0;          // the writes asked for
};

CacheFileState& CacheFiles();
void ResetCacheFiles();

} // namespace fake
