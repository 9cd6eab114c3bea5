// The new-mail chime as the sound player receives it: its header must say exactly what the
// resource promises, and its samples must be a sound that starts and ends cleanly.

#include "tests/res/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace restest;

namespace {

constexpr const char* kWavePath = "res/sound/new-mail.wav";
constexpr std::uint32_t kRate = 22050;
constexpr std::uint32_t kDataBytes = 119292;
constexpr std::size_t kFrames = kDataBytes / 4;

struct Wave {
    std::size_t fmtOffset = 0; // of the fmt chunk's body; 0 when there is none
    std::uint32_t fmtSize = 0;
    std::size_t dataOffset = 0; // of the data chunk's body; 0 when there is none
    std::uint32_t dataSize = 0;
};

// Walks the RIFF chunks after "WAVE"; chunk bodies are padded to even sizes.
Wave FindChunks(const Bytes& b) {
    Wave w;
    std::size_t at = 12;
    while (Has(b, at, 8)) {
        const std::uint32_t size = U32le(b, at + 4);
        if (Tag(b, at, "fmt ") && w.fmtOffset == 0) {
            w.fmtOffset = at + 8;
            w.fmtSize = size;
        } else if (Tag(b, at, "data") && w.dataOffset == 0) {
            w.dataOffset = at + 8;
            w.dataSize = size;
        }
        at += 8 + std::size_t{size} + (size & 1u);
    }
    return w;
}

// Interleaved left, right samples of the data chunk.
std::vector<int> Samples(const Bytes& b, const Wave& w) {
    std::vector<int> samples;
    for (std::size_t o = w.dataOffset; o + 1 < w.dataOffset + w.dataSize && Has(b, o, 2); o += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(U16le(b, o))));
    return samples;
}

double Rms(const std::vector<int>& samples, std::size_t firstFrame, std::size_t endFrame) {
    double sum = 0;
    for (std::size_t i = 2 * firstFrame; i < 2 * endFrame; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(2 * (endFrame - firstFrame)));
}

} // namespace

TEST(NewMailWave, HeaderIsPcmStereo22050Hz16BitWithTheExactDataSize) {
    const Bytes b = ReadSourceFile(kWavePath);
    ASSERT_TRUE(Has(b, 0, 12)) << kWavePath << " is missing or short";
    EXPECT_TRUE(Tag(b, 0, "RIFF"));
    EXPECT_EQ(U32le(b, 4), b.size() - 8) << "RIFF size must cover the rest of the file";
    EXPECT_TRUE(Tag(b, 8, "WAVE"));

    const Wave w = FindChunks(b);
    ASSERT_NE(w.fmtOffset, 0u) << "no fmt chunk";
    EXPECT_EQ(w.fmtSize, 16u) << "the plain PCM fmt chunk";
    ASSERT_TRUE(Has(b, w.fmtOffset, 16));
    EXPECT_EQ(U16le(b, w.fmtOffset + 0), 1u) << "format must be PCM";
    EXPECT_EQ(U16le(b, w.fmtOffset + 2), 2u) << "channels";
    EXPECT_EQ(U32le(b, w.fmtOffset + 4), kRate) << "samples per second";
    EXPECT_EQ(U32le(b, w.fmtOffset + 8), kRate * 4) << "bytes per second";
    EXPECT_EQ(U16le(b, w.fmtOffset + 12), 4u) << "block align";
    EXPECT_EQ(U16le(b, w.fmtOffset + 14), 16u) << "bits per sample";

    ASSERT_NE(w.dataOffset, 0u) << "no data chunk";
    EXPECT_EQ(w.dataSize, kDataBytes);
    EXPECT_EQ(w.dataOffset, 44u) << "the Linux player takes the samples from byte 44 on";
    EXPECT_TRUE(Has(b, w.dataOffset, w.dataSize)) << "data chunk runs past the end of the file";
}

TEST(NewMailWave, ChimeIsAudibleUnclippedSpreadAndFadesToSilence) {
    const Bytes b = ReadSourceFile(kWavePath);
    const Wave w = FindChunks(b);
    ASSERT_EQ(w.dataSize, kDataBytes);
    const std::vector<int> s = Samples(b, w);
    ASSERT_EQ(s.size(), 2 * kFrames);

    int peak = 0;
    bool spread = false;
    for (std::size_t f = 0; f < kFrames; ++f) {
        peak = std::max({peak, std::abs(s[2 * f]), std::abs(s[2 * f + 1])});
        spread = spread || s[2 * f] != s[2 * f + 1];
    }
    EXPECT_GT(peak, 8192) << "the chime is silent or barely audible";
    EXPECT_LT(peak, 32767) << "samples reach full scale: the chime clips";
    EXPECT_TRUE(spread) << "both channels are the same: no stereo spread";

    // Still sounding shortly before the end (so a player that cuts the end is noticed),
    // yet at rest in the last frames (so the end does not click).
    const std::size_t tailStart = kFrames - kRate / 5;  // 200 ms before the end
    const std::size_t fadeStart = kFrames - kRate / 16; // about 60 ms before the end
    EXPECT_GT(Rms(s, tailStart, fadeStart), 300.0) << "the chime has died away before its end";
    for (std::size_t f = kFrames - 8; f < kFrames; ++f) {
        EXPECT_LE(std::abs(s[2 * f]), 64) << "left channel at frame " << f;
        EXPECT_LE(std::abs(s[2 * f + 1]), 64) << "right channel at frame " << f;
    }
    // A fade, not a cut: the level falls through the last 60 ms.
    const std::size_t third = (kFrames - fadeStart) / 3;
    EXPECT_GT(Rms(s, fadeStart, fadeStart + third), Rms(s, kFrames - third, kFrames));
}
