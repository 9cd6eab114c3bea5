// The rendered icons as the backends load them: PNGs for Qt (8-bit RGBA, since Qt's XEmbed
// tray draws 16-bit PNGs as garbage) and multi-size .ico files for the Windows resources.

#include "tests/res/Bytes.h"
#include "tests/res/Ico.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Outside the anonymous namespace: GoogleTest's parameterised factories hold this type.
namespace restest {

struct IconCase {
    const char* name;
    std::vector<std::uint32_t> icoSizes;
};

inline void PrintTo(const IconCase& icon, std::ostream* out) {
    *out << icon.name;
}

class IconFiles : public testing::TestWithParam<IconCase> {};

} // namespace restest

using namespace restest;

namespace {

const std::vector<IconCase> kIcons = {
    {"app", {16, 20, 24, 32, 48, 256}},    {"idle", {16, 20, 24, 32, 48}},
    {"new-mail", {16, 20, 24, 32, 48}},    {"checking", {16, 20, 24, 32, 48}},
    {"no-new-mail", {16, 20, 24, 32, 48}},
};

const std::vector<std::uint32_t> kPngSizes = {16, 20, 22, 24, 32, 48, 64, 128, 256};

// Checks a PNG stream at `at`: its first chunk is IHDR of size x size, 8-bit RGBA.
void ExpectRgba8Png(const Bytes& b, std::size_t at, std::uint32_t size) {
    ASSERT_TRUE(IsPng(b, at)) << "no PNG signature";
    ASSERT_TRUE(Has(b, at + 8, 8 + 13)) << "no IHDR chunk";
    EXPECT_EQ(U32be(b, at + 8), 13u) << "IHDR length";
    EXPECT_TRUE(Tag(b, at + 12, "IHDR")) << "first chunk must be IHDR";
    EXPECT_EQ(U32be(b, at + 16), size) << "width";
    EXPECT_EQ(U32be(b, at + 20), size) << "height";
    EXPECT_EQ(b[at + 24], 8) << "bit depth";
    EXPECT_EQ(b[at + 25], 6) << "colour type (6 is RGBA)";
}

std::string CaseName(const testing::TestParamInfo<IconCase>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace

TEST_P(IconFiles, EveryPngIs8BitRgbaOfItsSize) {
    for (const std::uint32_t size : kPngSizes) {
        const std::string path =
            "res/icons/" + std::string(GetParam().name) + "-" + std::to_string(size) + ".png";
        SCOPED_TRACE(path);
        ExpectRgba8Png(ReadSourceFile(path), 0, size);
    }
}

TEST_P(IconFiles, IcoHoldsTheListedSizesWithAlpha) {
    const std::string path = "res/icons/" + std::string(GetParam().name) + ".ico";
    const Bytes b = ReadSourceFile(path);
    const std::vector<IcoEntry> entries = IcoDirectory(b);
    ASSERT_FALSE(entries.empty()) << path << " is missing or not an icon file";

    std::vector<std::uint32_t> sizes;
    for (const IcoEntry& e : entries) {
        SCOPED_TRACE(path + " entry " + std::to_string(e.width) + "x" + std::to_string(e.height));
        EXPECT_EQ(e.width, e.height);
        EXPECT_EQ(e.bitCount, 32u) << "every entry needs 32-bit colour with alpha";
        ASSERT_TRUE(Has(b, e.offset, e.length)) << "image data runs past the end of the file";
        if (IsPng(b, e.offset)) {
            ExpectRgba8Png(b, e.offset, e.width);
        } else {
            // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
            ASSERT_TRUE(Has(b, e.offset, 40));
            EXPECT_EQ(U32le(b, e.offset), 40u) << "header size";
            EXPECT_EQ(S32le(b, e.offset + 4), std::int32_t(e.width));
            EXPECT_EQ(S32le(b, e.offset + 8), std::int32_t(2 * e.height));
            EXPECT_EQ(U16le(b, e.offset + 14), 32u) << "bits per pixel";
            EXPECT_EQ(U32le(b, e.offset + 16), 0u) << "compression";
        }
        sizes.push_back(e.width);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, GetParam().icoSizes);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconFiles, testing::ValuesIn(kIcons), CaseName);

// At tray size each image must be drawn on a transparent ground, and no two may be the same.
TEST(IconFiles, SixteenPixelImagesAreDrawnTransparentAroundAndDistinct) {
    std::vector<Bytes> images;
    for (const IconCase& icon : kIcons) {
        const std::string path = "res/icons/" + std::string(icon.name) + ".ico";
        SCOPED_TRACE(path);
        const Bytes b = ReadSourceFile(path);
        Bytes pixels;
        for (const IcoEntry& e : IcoDirectory(b))
            if (e.width == 16 && e.height == 16)
                pixels = BitmapPixels(b, e);
        ASSERT_EQ(pixels.size(), 16u * 16u * 4u) << "no 16x16 bitmap entry";
        int opaque = 0;
        int clear = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            opaque += pixels[i] == 255;
            clear += pixels[i] == 0;
        }
        EXPECT_GE(opaque, 16 * 16 / 2) << "too little is drawn to be seen";
        EXPECT_GE(clear, 16) << "no transparent ground: the image would show a box in the tray";
        for (std::size_t other = 0; other < images.size(); ++other)
            EXPECT_FALSE(pixels == images[other]) << "same image as " << kIcons[other].name;
        images.push_back(pixels);
    }
}
