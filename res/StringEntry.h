// One entry of a string table (res/StringTables.h).
#pragma once

namespace res {

struct StringEntry {
    unsigned id;
    const char* text;
};

} // namespace res
