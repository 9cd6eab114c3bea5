// The POP3 client's failure texts as the program shows them (the box, the tip). The
// client gives each failure (its Pop3Failure, and the reason's line) in English; the
// string tables hold one entry for each (res/Resource.h's IDS_FAILURE_*), and each
// line that the English table holds is shown in the language in effect, any other
// (a server's status) as it is.
#pragma once

#include <string>
#include <string_view>

namespace res {

std::string ShownFailure(std::string_view failure);

} // namespace res
