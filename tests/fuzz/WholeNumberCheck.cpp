// The minutes field's reading (afx::ReadWholeNumber) against a second reading of
// the same rule: of the first 31 characters, blanks and tabs trimmed at both ends,
// what is left must be an optional sign and digits; a sign before nothing but
// zeros is no number; a number beyond 32 bits is the nearer limit.
#include "tests/fuzz/FuzzChecks.h"

#include "framework/DataExchange.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {
namespace {

std::optional<int> Reference(std::string_view text) {
    text = text.substr(0, 31);
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    const bool negative = text[0] == '-';
    const bool sign = negative || text[0] == '+';
    const std::string_view digits = text.substr(sign ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    if (sign && digits.find_first_not_of('0') == std::string_view::npos)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (result.ec != std::errc() || magnitude > limit)
        magnitude = limit;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<int>(magnitude);
}

} // namespace

void CheckWholeNumber(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr int kUntouched = 0x5EED;
    int value = kUntouched;
    const bool read = afx::ReadWholeNumber(text, value);
    const std::optional<int> want = Reference(text);
    if (read != want.has_value())
        throw Failure(std::string(read ? "read" : "rejected") + " a text that the rule " +
                      (want ? "reads" : "rejects"));
    if (!read) {
        if (value != kUntouched)
            throw Failure("a rejected text changed the value");
        return;
    }
    if (value != *want)
        throw Failure("read " + std::to_string(value) + " instead of " + std::to_string(*want));
    // The form shows a number in signed decimal; that text reads back as the number.
    int again = kUntouched;
    if (!afx::ReadWholeNumber(std::to_string(value), again) || again != value)
        throw Failure(std::to_string(value) + " does not read back from its own text");
}

} // namespace fuzz
