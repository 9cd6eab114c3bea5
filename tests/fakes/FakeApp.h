// Recording fake of the application concern: the profile functions over an
// in-memory store that keeps each value's type and data as the registry does.
// Every write is logged, in order, to the shared event log.
#pragma once

#include "framework/App.h"

#include <map>
#include <set>
#include <string>

namespace fake {

struct AppState {
    // The program file's path; its name gives the application name.
#ifdef _WIN32
    std::string programPath = "C:\\Program Files\\Mobrik\\Mobrik.EXE";
#else
    std::string programPath = "/usr/bin/Mobrik";
#endif
    // Section keys by their path below "software" (company\application\section),
    // each with its values by name. Every access creates the section's key.
    std::map<std::string, std::map<std::string, afx::ProfileValue>> keys;
    // The key path cannot be opened: every read gives nothing, every write fails.
    bool storeFails = false;
    // Writes of these value names fail (and are logged as failed).
    std::set<std::string> failingWrites;
};

AppState& App();
// An empty store, no failures, the usual program path.
void ResetApp();
// The values of one section key, or null when the key does not exist.
const std::map<std::string, afx::ProfileValue>* Section(const std::string& path);
// Stores a value directly, as an earlier run or another program would have.
void Store(const std::string& path, const std::string& entry, afx::ProfileValue value);

} // namespace fake
