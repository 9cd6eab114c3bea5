#pragma once
// How legible a tray image is on a panel: WCAG's contrast ratio for graphics, read
// along the image's edges.

#include "tests/res/Ico.h"
#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>

namespace restest {

using Rgb = std::array<double, 3>; // 0 to 255 each

inline double RelativeLuminance(const Rgb& c) {
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

inline double ContrastRatio(const Rgb& a, const Rgb& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the panel shows where the pixel is drawn on it.
inline Rgb Over(const std::array<std::uint8_t, 4>& pixel, const Rgb& panel) {
    const double a = pixel[3] / 255.0;
    return {pixel[0] * a + panel[0] * (1 - a), pixel[1] * a + panel[1] * (1 - a),
            pixel[2] * a + panel[2] * (1 - a)};
}

struct EdgeReading {
    int lines = 0; // scan lines that cross the drawing
    int faint = 0; // of them, those whose edge has no colour 3:1 from the panel
};

// Each row and column, read from both ends inwards, enters the drawing at its first
// pixel of at least half coverage. There the outline, or just inside it the fill,
// must stand out 3:1 from the panel: within `reach` pixels (the outline's width at
// that size and the pixel beyond). Lines that never meet a fully covered pixel only
// graze a soft edge and are left out.
inline EdgeReading ReadEdges(const Image& image, const Rgb& panel, int reach) {
    EdgeReading reading;
    const int n = image.size;
    const auto scan = [&](int x, int y, int dx, int dy) {
        bool body = false;
        for (int i = 0; i < n; ++i)
            body = body || image.At(x + i * dx, y + i * dy)[3] == 255;
        if (!body)
            return;
        int i = 0;
        while (i < n && image.At(x + i * dx, y + i * dy)[3] < 128)
            ++i;
        ++reading.lines;
        for (int d = 0; d < reach && i + d < n; ++d)
            if (ContrastRatio(Over(image.At(x + (i + d) * dx, y + (i + d) * dy), panel), panel) >=
                3)
                return;
        ++reading.faint;
    };
    for (int k = 0; k < n; ++k) {
        scan(0, k, 1, 0);
        scan(n - 1, k, -1, 0);
        scan(k, 0, 0, 1);
        scan(k, n - 1, 0, -1);
    }
    return reading;
}

} // namespace restest
