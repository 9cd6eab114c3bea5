#pragma once
// What the tray's images must keep on the light and the dark panel, for the tests
// of the .ico files (both builds) and of the PNGs (Linux, decoded by Qt).

#include "tests/res/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace restest {

inline const Rgb kLightPanel = {0xf0, 0xf0, 0xf0};
inline const Rgb kDarkPanel = {0x20, 0x20, 0x20};

// The images that must read on any panel: the idle envelope and the one with the arrow.
inline const char* const kLegibleIcons[] = {"idle", "checking"};

// The outline is one unit of the drawing's grid (16, 24 or 32 units across); a line
// in 50 may graze a soft row and still be read across it by the next line.
inline void ExpectLegibleOnBothPanels(const Image& image) {
    ASSERT_GT(image.size, 0) << "no image";
    const int reach = 2 + image.size / 32;
    for (const auto& [panel, name] : {std::pair{kLightPanel, "light"}, {kDarkPanel, "dark"}}) {
        const EdgeReading r = ReadEdges(image, panel, reach);
        EXPECT_GT(r.lines, image.size) << name << " panel: too little is drawn";
        EXPECT_LE(r.faint * 50, r.lines) << name << " panel: " << r.faint << " of " << r.lines
                                         << " scan lines meet no edge colour 3:1 from the panel";
    }
}

// A neutral colour: no visible pixel leans to a hue (the new-mail disc is green).
inline void ExpectNeutral(const Image& image) {
    ASSERT_GT(image.size, 0) << "no image";
    int tinted = 0;
    for (const auto& p : image.pixels)
        if (p[3] >= 128 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40)
            ++tinted;
    EXPECT_EQ(tinted, 0) << "pixels of a hue";
}

} // namespace restest
