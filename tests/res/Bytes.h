#pragma once
// Reading the committed resource files and their little- and big-endian header fields.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace restest {

using Bytes = std::vector<std::uint8_t>;

// A file of the source tree by its path from the root; empty when it cannot be read.
inline Bytes ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(MOBRIK_SOURCE_DIR) + "/" + relative, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Bytes(text.begin(), text.end());
}

inline bool Has(const Bytes& b, std::size_t offset, std::size_t count) {
    return offset <= b.size() && count <= b.size() - offset;
}

inline bool Tag(const Bytes& b, std::size_t offset, const char* tag) {
    const std::string text(tag);
    if (!Has(b, offset, text.size()))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (b[offset + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    return true;
}

// Callers check Has() first; outside the file these read as 0.
inline std::uint32_t U16le(const Bytes& b, std::size_t o) {
    return Has(b, o, 2) ? std::uint32_t{b[o]} | std::uint32_t{b[o + 1]} << 8 : 0;
}
inline std::uint32_t U32le(const Bytes& b, std::size_t o) {
    return Has(b, o, 4) ? U16le(b, o) | U16le(b, o + 2) << 16 : 0;
}
inline std::int32_t S32le(const Bytes& b, std::size_t o) {
    return static_cast<std::int32_t>(U32le(b, o));
}
inline std::uint32_t U32be(const Bytes& b, std::size_t o) {
    return Has(b, o, 4) ? std::uint32_t{b[o]} << 24 | std::uint32_t{b[o + 1]} << 16 |
                              std::uint32_t{b[o + 2]} << 8 | std::uint32_t{b[o + 3]}
                        : 0;
}

} // namespace restest
