// The new-mail sound really plays: a private PulseAudio (with-pulse.sh) with a null
// sink whose monitor is recorded with parec, and the recording measured against the
// WAVE file itself.
#include "framework/Sound.h"
#include "res/Resource.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

using namespace afx;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr int kRate = 22050; // the sound's own format, recorded alike
constexpr int kChannels = 2;
constexpr int kLoud = 100; // of 32767: above the resamplers' ringing, far below the chime
constexpr double kSpanTolerance = 0.04; // seconds; a cut tail (~0.12 s) is well outside

LPCTSTR NewMailWave() {
    return MAKEINTRESOURCE(static_cast<WORD>(res::IDR_NEW_MAIL_WAVE));
}

// The loudest channel of each frame.
std::vector<int> FrameLevels(const std::vector<std::int16_t>& samples) {
    std::vector<int> levels(samples.size() / kChannels);
    for (std::size_t f = 0; f < levels.size(); ++f)
        for (int c = 0; c < kChannels; ++c)
            levels[f] = std::max(levels[f], std::abs(int{samples[f * kChannels + std::size_t(c)]}));
    return levels;
}

struct Loudness {
    std::ptrdiff_t first = -1; // first loud frame, -1 when none
    std::ptrdiff_t last = -1;
    double rms = 0;
    double Span() const { return double(last - first) / kRate; }
};

Loudness Measure(const std::vector<std::int16_t>& samples) {
    const std::vector<int> levels = FrameLevels(samples);
    Loudness loudness;
    for (std::size_t f = 0; f < levels.size(); ++f) {
        if (levels[f] > kLoud) {
            if (loudness.first < 0)
                loudness.first = std::ptrdiff_t(f);
            loudness.last = std::ptrdiff_t(f);
        }
    }
    if (loudness.first < 0)
        return loudness;
    double sum = 0;
    const auto from = std::size_t(loudness.first) * kChannels;
    const auto to = std::size_t(loudness.last + 1) * kChannels;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    loudness.rms = std::sqrt(sum / double(to - from));
    return loudness;
}

// The samples of the sound as the program embeds it (16-bit stereo at 22,050 Hz).
std::vector<std::int16_t> WaveFileSamples() {
    std::ifstream file(MOBRIK_WAVE_FILE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    const std::size_t data = bytes.find("data");
    EXPECT_NE(data, std::string::npos);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    std::vector<std::int16_t> samples(size / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
    return samples;
}

// parec on the null sink's monitor, in the sound's own format, stopped by PID.
class Recorder {
public:
    Recorder() {
        const char* sink = std::getenv("MOBRIK_PULSE_SINK");
        EXPECT_NE(sink, nullptr) << "run inside with-pulse.sh";
        const std::string device = std::string("--device=") + (sink ? sink : "") + ".monitor";
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string rate = "--rate=" + std::to_string(kRate);
        const std::string channels = "--channels=" + std::to_string(kChannels);
        std::vector<std::string> args{"parec",  device,  "--format=s16le",   rate,
                                      channels, "--raw", "--latency-msec=10"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&m_pid, "parec", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_fd = fds[0];
    }
    ~Recorder() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_fd);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Records until done(samples) holds, or until limit of wall time passed.
    void RecordUntil(const std::function<bool(const std::vector<std::int16_t>&)>& done,
                     milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done(samples) && Clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_pending.append(buffer, std::size_t(got));
            const std::size_t whole = m_pending.size() / 2;
            const std::size_t old = samples.size();
            samples.resize(old + whole);
            std::memcpy(samples.data() + old, m_pending.data(), whole * 2);
            m_pending.erase(0, whole * 2);
        }
    }

    double Seconds() const { return double(samples.size() / kChannels) / kRate; }

    std::vector<std::int16_t> samples;

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_pending;
};

// True once the sound began and then kept silent for that long.
auto SoundThenSilence(double silence) {
    return [silence](const std::vector<std::int16_t>& samples) {
        const Loudness loudness = Measure(samples);
        const auto frames = std::ptrdiff_t(samples.size() / kChannels);
        return loudness.first >= 0 && double(frames - loudness.last) / kRate >= silence;
    };
}

void RecordSilenceFirst(Recorder& recorder) {
    recorder.RecordUntil([&](const auto&) { return recorder.Seconds() >= 0.3; },
                         milliseconds(5000));
    ASSERT_GE(recorder.Seconds(), 0.3) << "parec records nothing";
    ASSERT_LT(Measure(recorder.samples).first, 0) << "the sink is not silent before the sound";
}

bool PlayNewMail() {
    const auto start = Clock::now();
    const BOOL played = PlaySound(NewMailWave(), nullptr, SND_RESOURCE | SND_ASYNC);
    // Under the sound's 1.35 s: a play that waited for its end takes longer; a busy
    // machine's scheduling does not.
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "playing must not wait";
    return played != FALSE;
}

TEST(SoundOnPulseAudio, PlaysTheWholeSoundOnceToItsEnd) {
    const Loudness expected = Measure(WaveFileSamples());
    ASSERT_GT(expected.Span(), 1.2);

    Recorder recorder;
    RecordSilenceFirst(recorder);
    ASSERT_TRUE(PlayNewMail());
    recorder.RecordUntil(SoundThenSilence(0.6), milliseconds(8000));

    const Loudness heard = Measure(recorder.samples);
    ASSERT_GE(heard.first, 0) << "nothing was heard";
    EXPECT_NEAR(heard.Span(), expected.Span(), kSpanTolerance) << "the sound is cut or stretched";
    EXPECT_NEAR(heard.rms / expected.rms, 1.0, 0.3) << "played at another level";
    EXPECT_TRUE(SoundThenSilence(0.6)(recorder.samples)) << "it did not end";
}

TEST(SoundOnPulseAudio, ANewPlayReplacesTheSoundThatPlays) {
    const Loudness expected = Measure(WaveFileSamples());
    Recorder recorder;
    RecordSilenceFirst(recorder);
    ASSERT_TRUE(PlayNewMail());
    // Half a second into the sound, as the recording has it.
    recorder.RecordUntil(
        [](const auto& samples) {
            const Loudness loudness = Measure(samples);
            return loudness.first >= 0 &&
                   double(std::ptrdiff_t(samples.size() / kChannels) - loudness.first) / kRate >=
                       0.5;
        },
        milliseconds(5000));
    ASSERT_TRUE(PlayNewMail());
    recorder.RecordUntil(SoundThenSilence(0.6), milliseconds(8000));

    // One sound from the start, cut at 0.5 s, then the whole sound: neither played
    // twice in full nor the second one lost.
    const double span = Measure(recorder.samples).Span();
    EXPECT_GT(span, 0.5 + expected.Span() - kSpanTolerance);
    EXPECT_LT(span, 0.5 + expected.Span() + 0.3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
