// The POP3 client's failure texts as the program shows them (the box, the tip). The
// client gives them in English, as its callers and tests compare them; each line
// that the English table holds is shown in the language in effect, any other as it is.
#pragma once

#include <string>
#include <string_view>

namespace res {

std::string ShownFailure(std::string_view failure);

} // namespace res
