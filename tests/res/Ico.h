#pragma once
// The directory and the bitmap entries of the committed .ico files.

#include "tests/res/Bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace restest {

inline bool IsPng(const Bytes& b, std::size_t at) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!Has(b, at, sizeof signature))
        return false;
    return std::equal(std::begin(signature), std::end(signature), b.begin() + std::ptrdiff_t(at));
}

struct IcoEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitCount = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The directory of an .ico file; empty when its header is not that of an icon.
inline std::vector<IcoEntry> IcoDirectory(const Bytes& b) {
    std::vector<IcoEntry> entries;
    if (!Has(b, 0, 6) || U16le(b, 0) != 0 || U16le(b, 2) != 1)
        return entries;
    const std::uint32_t count = U16le(b, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * std::size_t{i};
        if (!Has(b, at, 16))
            break;
        IcoEntry e;
        e.width = b[at] == 0 ? 256 : b[at]; // a 0 byte stands for 256
        e.height = b[at + 1] == 0 ? 256 : b[at + 1];
        e.bitCount = U16le(b, at + 6);
        e.length = U32le(b, at + 8);
        e.offset = U32le(b, at + 12);
        entries.push_back(e);
    }
    return entries;
}

// The BGRA pixels of an uncompressed (bitmap) entry, bottom row first.
inline Bytes BitmapPixels(const Bytes& b, const IcoEntry& e) {
    const std::size_t pixels = 40 + std::size_t{e.width} * e.height * 4;
    if (IsPng(b, e.offset) || e.length < pixels || !Has(b, e.offset, e.length))
        return {};
    return Bytes(b.begin() + std::ptrdiff_t(e.offset + 40),
                 b.begin() + std::ptrdiff_t(e.offset + pixels));
}

// A square image, top row first, 8-bit red, green, blue and alpha per pixel.
struct Image {
    int size = 0;
    std::vector<std::array<std::uint8_t, 4>> pixels;
    const std::array<std::uint8_t, 4>& At(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)];
    }
};

// The bitmap entry of that size of res/icons/NAME.ico, top row first; an image of
// size 0 when there is none.
inline Image IcoImage(const std::string& name, std::uint32_t size) {
    const Bytes b = ReadSourceFile("res/icons/" + name + ".ico");
    Image image;
    for (const IcoEntry& e : IcoDirectory(b)) {
        if (e.width != size || e.height != size)
            continue;
        const Bytes bgra = BitmapPixels(b, e);
        if (bgra.size() != std::size_t{size} * size * 4)
            return image;
        image.size = static_cast<int>(size);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x) {
                const std::size_t at = (std::size_t{size - 1 - y} * size + x) * 4;
                image.pixels.push_back({bgra[at + 2], bgra[at + 1], bgra[at], bgra[at + 3]});
            }
    }
    return image;
}

} // namespace restest
