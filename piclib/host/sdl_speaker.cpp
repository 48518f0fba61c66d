// The speaker's square wave, made sample by sample in SDL's sound thread.
#include "piclib/host/sdl_speaker.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

#include "piclib/host/sdl_session.h"

namespace pc {
namespace {

constexpr int wantedSampleRate = 48000;
constexpr Uint16 samplesPerBuffer = 256;  // about 5 ms: a 20 ms beep keeps its length
constexpr Sint16 amplitude = 6000;        // a fifth of full scale: a beep, not a blast

// What the sound thread reads: the tone, 0 for silence, and where in its period the wave is.
struct Wave {
    std::atomic<std::uint16_t> toneHz{0};
    int sampleRate = 0;
    double phase = 0;
};

// The process's sound output. Trivially destructible, so that the sound thread, which runs until
// the process ends, never reads a wave already taken down.
struct SoundOutput {
    Wave wave;
    bool tried = false;  // the output was asked for, whether or not it opened
};

SoundOutput& soundOutput() {
    static SoundOutput output;
    return output;
}

void fillWave(void* userdata, Uint8* stream, int lengthBytes) {
    auto& wave = *static_cast<Wave*>(userdata);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    const int count = lengthBytes / static_cast<int>(sizeof(Sint16));
    const std::uint16_t toneHz = wave.toneHz.load(std::memory_order_relaxed);
    const double step = static_cast<double>(toneHz) / wave.sampleRate;
    for (int i = 0; i < count; ++i) {
        if (toneHz == 0) {
            samples[i] = 0;
            continue;
        }
        samples[i] = wave.phase < 0.5 ? amplitude : static_cast<Sint16>(-amplitude);
        wave.phase += step;
        wave.phase -= std::floor(wave.phase);
    }
}

void openOutput(SoundOutput& output) {
    output.tried = true;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = wantedSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = samplesPerBuffer;
    wanted.callback = fillWave;
    wanted.userdata = &output.wave;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) return;
    output.wave.sampleRate = obtained.freq;
    SDL_PauseAudioDevice(device, 0);
}

}  // namespace

SdlSpeaker::~SdlSpeaker() {
    off();
}

void SdlSpeaker::on(std::uint16_t toneHz) {
    SoundOutput& output = soundOutput();
    if (!output.tried) openOutput(output);
    output.wave.toneHz.store(toneHz, std::memory_order_relaxed);
}

void SdlSpeaker::off() {
    soundOutput().wave.toneHz.store(0, std::memory_order_relaxed);
}

}  // namespace pc
