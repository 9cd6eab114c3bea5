// The tray's images in the PNGs that the Linux build hands to the tray host, drawn on
// a light (#f0f0f0) and a dark (#202020) panel.

#include "tests/res/IconContrast.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace restest;

namespace {

// Decodes the rendered PNGs of the source tree through Qt and hands them to the checks shared with
// the .ico tests. A picture that cannot be read, or has the wrong size, becomes an empty image and
// fails there; the loops still go on to the next size, and the trace names the file at fault.
const int kPngSizes[] = {16, 20, 22, 24, 32, 48, 64, 128, 256};

Image PngImage(const std::string& name, int size) {
    const QString path = QString::fromStdString(std::string(MOBRIK_SOURCE_DIR) + "/res/icons/" +
                                                name + "-" + std::to_string(size) + ".png");
    // This format fixes the byte order in memory as red, green, blue, alpha, which the copy below
    // relies on. A failed load leaves a null QImage of width 0, caught by the size test.
    const QImage png = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    Image image;
    if (png.width() != size || png.height() != size)
        return image;
    image.size = size;
    for (int y = 0; y < size; ++y) {
        const uchar* row = png.constScanLine(y);
        for (int x = 0; x < size; ++x)
            image.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
    }
    return image;
}

TEST(IconContrast, PngIdleAndCheckingStandOutOnLightAndDarkPanels) {
    for (const char* name : kLegibleIcons)
        for (const int size : kPngSizes) {
            SCOPED_TRACE(std::string(name) + "-" + std::to_string(size) + ".png");
            ExpectLegibleOnBothPanels(PngImage(name, size));
        }
}

TEST(IconContrast, PngNoNewMailIsNeutral) {
    for (const int size : kPngSizes) {
        SCOPED_TRACE("no-new-mail-" + std::to_string(size) + ".png");
        ExpectNeutral(PngImage("no-new-mail", size));
    }
}

} // namespace
