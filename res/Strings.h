// The string table.
#pragma once

namespace res {

// The text of string id, or null when the table has no such string.
const char* FindString(unsigned id);

} // namespace res
