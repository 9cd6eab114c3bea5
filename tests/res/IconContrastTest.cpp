// The tray's images in the .ico files that the Windows build embeds, drawn on a light
// (#f0f0f0) and a dark (#202020) panel.

#include "tests/res/IconContrast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace restest;

namespace {

const std::uint32_t kIcoSizes[] = {16, 20, 24, 32, 48};

TEST(IconContrast, IcoIdleAndCheckingStandOutOnLightAndDarkPanels) {
    for (const char* name : kLegibleIcons)
        for (const std::uint32_t size : kIcoSizes) {
            SCOPED_TRACE(std::string(name) + ".ico " + std::to_string(size) + " px");
            ExpectLegibleOnBothPanels(IcoImage(name, size));
        }
}

TEST(IconContrast, IcoNoNewMailIsNeutral) {
    for (const std::uint32_t size : kIcoSizes) {
        SCOPED_TRACE("no-new-mail.ico " + std::to_string(size) + " px");
        ExpectNeutral(IcoImage("no-new-mail", size));
    }
}

} // namespace
