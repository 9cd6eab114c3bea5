// The real sound backend of this build where no audio device or server is there
// (Wine without audio, Linux with an audio server that cannot be reached): playing
// returns at once, and the sound is found among the program's own resources.
#include "framework/Sound.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <QCoreApplication>
#endif

using namespace afx;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

LPCTSTR NewMailWave() {
    return MAKEINTRESOURCE(static_cast<WORD>(res::IDR_NEW_MAIL_WAVE));
}

// The chime lasts 1.35 s: a play that waited for it, or for an audio server's
// connect timeout, takes longer than this; a busy machine's scheduling does not.
constexpr milliseconds kReturnsAtOnce{1000};

TEST(SoundWithoutAudio, PlayingReturnsAtOnceAgainAndAgain) {
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        EXPECT_TRUE(PlaySound(NewMailWave(), nullptr, SND_RESOURCE | SND_ASYNC));
        EXPECT_LT(Clock::now() - start, kReturnsAtOnce) << "play " << i;
    }
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0)) << "stopping";
}

TEST(SoundWithoutAudio, RefusesWhatItCannotPlay) {
    EXPECT_FALSE(PlaySound(MAKEINTRESOURCE(4711), nullptr, SND_RESOURCE | SND_ASYNC))
        << "no such resource";
    EXPECT_FALSE(PlaySound(NewMailWave(), nullptr, SND_RESOURCE)) << "synchronous play";
}

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
