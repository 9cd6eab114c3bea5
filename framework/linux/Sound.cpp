#include "framework/Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

// Sounds play through libpulse-simple (PulseAudio, or PipeWire's PulseAudio
// service) on one worker thread, so that connecting, a missing server and the
// playing itself never hold the UI thread. QSoundEffect of Qt 6.4 is no choice:
// it cuts the last ~120 ms and, without an audio server, never ends.

namespace afx {

namespace {

// How much the server buffers ahead: a fifth of a second, so that a new sound
// replaces the old one quickly, and draining waits no longer than this after the
// last write.
constexpr pa_usec_t kTargetLatency = 200'000;
// Written at a time, between looks whether the sound was replaced; the server
// asks for no less at a time. The chime then wakes the player and libpulse's
// thread a few dozen times each; in 20 ms writes it was well over a hundred.
constexpr pa_usec_t kChunk = 100'000;
// At exit, how long a sound still playing may take to stop.
constexpr auto kShutdownWait = std::chrono::seconds(1);

// The program's sounds share one format, which tests/res checks of the sound
// file: a RIFF WAVE of PCM samples, 2 channels of 16 bits at 22,050 frames per
// second, with the plain 44-byte header. The player hands the samples after the
// header to the sound server as they are.
constexpr pa_sample_spec kFormat{PA_SAMPLE_S16LE, 22050, 2};
constexpr std::size_t kHeaderBytes = 44;
// The header from byte 8 on: "WAVE", the fmt chunk of that format, "data".
constexpr std::string_view kFixedHeader("WAVEfmt \x10\0\0\0\x01\0\x02\0\x22\x56\0\0"
                                        "\x88\x58\x01\0\x04\0\x10\0data",
                                        32);

struct Wave {
    std::string samples; // in kFormat
};

// The samples of a sound file of the one format, or nothing.
std::optional<Wave> SamplesOf(std::string_view file) {
    if (file.size() < kHeaderBytes || file.substr(0, 4) != "RIFF" ||
        file.substr(8, kFixedHeader.size()) != kFixedHeader)
        return std::nullopt;
    std::size_t size = 0; // of the data chunk, little-endian
    for (std::size_t i = 0; i < 4; ++i)
        size |= std::size_t{static_cast<unsigned char>(file[40 + i])} << (8 * i);
    Wave wave{std::string(file.substr(kHeaderBytes, size))};
    // A partial frame at the end cannot be played.
    wave.samples.resize(wave.samples.size() - wave.samples.size() % pa_frame_size(&kFormat));
    return wave;
}

// The WAVE resource of that number, embedded as the Qt resource ":/wave/<id>";
// read once.
std::shared_ptr<const Wave> FindWave(WORD id) {
    static std::map<WORD, std::shared_ptr<const Wave>> waves;
    const auto known = waves.find(id);
    if (known != waves.end())
        return known->second;
    std::shared_ptr<const Wave> wave;
    QFile file(QStringLiteral(":/wave/%1").arg(id));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (auto samples = SamplesOf(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            wave = std::make_shared<const Wave>(std::move(*samples));
    }
    waves[id] = wave;
    return wave;
}

class Player {
public:
    // Starts wave (null: silence), replacing whatever plays; returns at once.
    void Play(std::shared_ptr<const Wave> wave, std::string clientName) {
        {
            std::lock_guard lock(m_mutex);
            m_next = std::move(wave);
            m_clientName = std::move(clientName);
            ++m_request;
            if (!m_thread.joinable() && m_next)
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_all();
    }

    // At exit: stops the sound; a worker that cannot stop in time is left to the
    // end of the process (the player is never freed, so it stays valid).
    void Shutdown() {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_quit = true;
        m_wake.notify_all();
        if (m_wake.wait_for(lock, kShutdownWait, [this] { return m_finished; })) {
            lock.unlock();
            m_thread.join();
        } else {
            m_thread.detach();
        }
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_request != m_served; });
            if (m_quit)
                break;
            m_served = m_request;
            const std::shared_ptr<const Wave> wave = m_next;
            const std::string clientName = m_clientName;
            const unsigned long request = m_served;
            if (!wave)
                continue;
            lock.unlock();
            PlayOnce(*wave, clientName, request);
            lock.lock();
        }
        m_finished = true;
        m_wake.notify_all();
    }

    bool Superseded(unsigned long request) {
        std::lock_guard lock(m_mutex);
        return m_quit || m_request != request;
    }

    void PlayOnce(const Wave& wave, const std::string& clientName, unsigned long request) {
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &kFormat));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kChunk, &kFormat));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        pa_simple* stream =
            pa_simple_new(nullptr, clientName.empty() ? nullptr : clientName.c_str(),
                          PA_STREAM_PLAYBACK, nullptr, "Sound", &kFormat, nullptr, &attr, nullptr);
        if (!stream)
            return; // no audio server: silence
        const std::size_t chunk = pa_usec_to_bytes(kChunk, &kFormat);
        bool replaced = false;
        for (std::size_t at = 0; at < wave.samples.size(); at += chunk) {
            if (Superseded(request)) {
                replaced = true;
                break;
            }
            const std::size_t length = std::min(chunk, wave.samples.size() - at);
            if (pa_simple_write(stream, wave.samples.data() + at, length, nullptr) < 0)
                break;
        }
        if (replaced)
            pa_simple_flush(stream, nullptr);
        else
            pa_simple_drain(stream, nullptr); // the end is heard, not cut
        pa_simple_free(stream);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<const Wave> m_next;
    std::string m_clientName;
    unsigned long m_request = 0;
    unsigned long m_served = 0;
    bool m_quit = false;
    bool m_finished = false;
    std::thread m_thread;
};

Player& ThePlayer() {
    static Player* player = new Player; // never freed: a worker may outlive exit's wait
    static struct Stopper {
        ~Stopper() { player->Shutdown(); }
    } stopper;
    return *player;
}

bool IsResourceNumber(LPCTSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

} // namespace

BOOL PlaySound(LPCTSTR pszSound, HINSTANCE /*hmod*/, DWORD fdwSound) {
    // This program's resources are the only module there is.
    if (!pszSound) {
        ThePlayer().Play(nullptr, {});
        return TRUE;
    }
    if (fdwSound != (SND_RESOURCE | SND_ASYNC) || !IsResourceNumber(pszSound))
        return FALSE;
    auto wave = FindWave(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(pszSound)));
    if (!wave)
        return FALSE;
    ThePlayer().Play(std::move(wave), QCoreApplication::applicationName().toStdString());
    return TRUE;
}

} // namespace afx
