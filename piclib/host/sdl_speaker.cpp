// The speaker's square wave, made sample by sample in SDL's sound thread.
#include "piclib/host/sdl_speaker.h"

#include <SDL.h>

#include <cmath>

#include "piclib/host/sdl_session.h"

namespace pc {
namespace {

constexpr int wantedSampleRate = 48000;
constexpr Uint16 samplesPerBuffer = 256;  // about 5 ms: a 20 ms beep keeps its length
constexpr Sint16 amplitude = 6000;        // a fifth of full scale: a beep, not a blast

void fillWave(void* userdata, Uint8* stream, int lengthBytes) {
    auto& wave = *static_cast<SdlSpeaker::Wave*>(userdata);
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

}  // namespace

void SdlSpeaker::openOutput() {
    tried_ = true;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = wantedSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = samplesPerBuffer;
    wanted.callback = fillWave;
    wanted.userdata = &wave_;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return;
    wave_.sampleRate = obtained.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlSpeaker::~SdlSpeaker() {
    close();
}

void SdlSpeaker::on(std::uint16_t toneHz) {
    if (!tried_) openOutput();
    wave_.toneHz.store(toneHz, std::memory_order_relaxed);
}

void SdlSpeaker::off() {
    wave_.toneHz.store(0, std::memory_order_relaxed);
}

void SdlSpeaker::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace pc
