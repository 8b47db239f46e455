// The wave player: an ALSA PCM opened non-blocking, fed in real time by one worker thread.
#include "platform/WavePlayer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/StoppableThread.h"
#include "platform/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// A device that takes no frames for this long is given up.
constexpr double stallSeconds = 3.0;
// Frames are written at most this far ahead of the time they sound, so that a sink that
// swallows them at once ("null", "file") still plays in real time and can be stopped.
constexpr double leadSeconds = 0.25;
constexpr unsigned latencyMicroseconds = 100000;

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// ALSA reports a missing card on stderr as well; its errors reach the caller as codes.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t alsaFormat(const platform::WaveSound& sound)
{
    switch (sound.encoding) {
    case platform::WaveEncoding::Float:
        return sound.bitsPerSample == 64 ? SND_PCM_FORMAT_FLOAT64_LE : SND_PCM_FORMAT_FLOAT_LE;
    case platform::WaveEncoding::ALaw: return SND_PCM_FORMAT_A_LAW;
    case platform::WaveEncoding::MuLaw: return SND_PCM_FORMAT_MU_LAW;
    case platform::WaveEncoding::Pcm: break;
    }
    switch (sound.bitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
    }
}

// 0 or a negative ALSA error.
int openDevice(const platform::WaveSound& sound, Pcm* pcm)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(quietAlsa); });
    const char* name = std::getenv("PENDRIX_SOUND_DEVICE");
    snd_pcm_t* handle = nullptr;
    int result = snd_pcm_open(&handle, name && *name ? name : "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0)
        return result;
    pcm->reset(handle);
    return snd_pcm_set_params(handle, alsaFormat(sound), SND_PCM_ACCESS_RW_INTERLEAVED,
                              static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.sampleRate), 1,
                              latencyMicroseconds);
}

class Player {
public:
    bool busy() const { return playing; }

    void stop()
    {
        worker.stop();
        playing = false;
    }

    void start(Pcm pcm, platform::WaveSound sound, bool loop)
    {
        playing = true;
        worker.start([this, pcm = std::move(pcm), sound = std::move(sound), loop]() {
            stream(pcm.get(), sound, loop);
        });
    }

    void playHere(Pcm pcm, const platform::WaveSound& sound)
    {
        playing = true;
        stream(pcm.get(), sound, false);
    }

private:
    // Waits up to seconds; false when a stop was asked for.
    bool pause(double seconds)
    {
        auto span = std::chrono::duration_cast<Clock::duration>(Seconds(std::max(seconds, 0.0)));
        return worker.waitUntil(Clock::now() + span);
    }

    // Runs on the worker thread (or the caller's for a synchronous sound). Every wait is bounded,
    // so a stop is seen within a tenth of a second and a stalled device is given up.
    void stream(snd_pcm_t* pcm, const platform::WaveSound& sound, bool loop)
    {
        const snd_pcm_uframes_t total = sound.samples.size() / static_cast<size_t>(sound.frameBytes);
        const double rate = sound.sampleRate;
        const snd_pcm_uframes_t slice = std::max<snd_pcm_uframes_t>(1, sound.sampleRate / 20);
        const Clock::time_point begin = Clock::now();
        Clock::time_point lastProgress = begin;
        snd_pcm_uframes_t position = 0;
        double written = 0;
        bool running = total > 0;
        while (running && !worker.stopRequested()) {
            if (position == total) {
                if (!loop)
                    break;
                position = 0;
            }
            double ahead = written / rate - Seconds(Clock::now() - begin).count();
            if (ahead > leadSeconds) {
                running = pause(std::min(ahead - leadSeconds + 0.01, 0.1));
                continue;
            }
            snd_pcm_uframes_t count = std::min(slice, total - position);
            snd_pcm_sframes_t result =
                snd_pcm_writei(pcm, sound.samples.data() + position * static_cast<size_t>(sound.frameBytes), count);
            if (result == -EAGAIN) {
                snd_pcm_wait(pcm, 100);
                running = Seconds(Clock::now() - lastProgress).count() < stallSeconds;
                continue;
            }
            if (result < 0) {
                running = snd_pcm_recover(pcm, static_cast<int>(result), 1) >= 0;
                continue;
            }
            position += static_cast<snd_pcm_uframes_t>(result);
            written += static_cast<double>(result);
            lastProgress = Clock::now();
        }
        // A sound shorter than the start threshold has not started by itself.
        if (written > 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
            snd_pcm_start(pcm);
        // Let the rest sound out: until its time has passed and the device has played it.
        const auto giveUp = Clock::now() + Seconds(leadSeconds + stallSeconds);
        while (running && !worker.stopRequested() && Clock::now() < giveUp) {
            double left = written / rate - Seconds(Clock::now() - begin).count();
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0)
                left = std::max(left, delay / rate);
            if (left <= 0)
                break;
            running = pause(std::min(left, 0.1));
        }
        snd_pcm_drop(pcm);
        playing = false;
    }

    std::atomic<bool> playing{false};
    platform::StoppableThread worker;
};

Player& player()
{
    static Player instance;
    return instance;
}

}  // namespace

BOOL PlaySound(const char* sound, HINSTANCE, DWORD flags)
{
    Player& current = player();
    if (!sound) {
        current.stop();
        return 1;
    }
    if ((flags & SND_NOSTOP) && current.busy()) {
        errno = EBUSY;
        return 0;
    }
    platform::WaveSound wave;
    if (int failure = platform::readWaveFile(sound, &wave)) {
        errno = failure;
        return 0;
    }
    current.stop();
    Pcm pcm;
    if (int failure = openDevice(wave, &pcm)) {
        errno = -failure;
        return 0;
    }
    if (flags & SND_ASYNC)
        current.start(std::move(pcm), std::move(wave), (flags & SND_LOOP) != 0);
    else
        current.playHere(std::move(pcm), wave);
    return 1;
}

BOOL sndPlaySound(const char* sound, UINT flags)
{
    return PlaySound(sound, nullptr, flags | SND_FILENAME);
}

namespace platform {

bool soundPlaying()
{
    return player().busy();
}

}  // namespace platform
