// The PC speaker as a square wave through SDL audio.
#pragma once

#include <atomic>
#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// Opens the sound output at the first tone, so that a run without one never waits for a sound
// driver; the tone then sounds for its whole length from the moment the output plays. Where there
// is no sound output the speaker is silent, and nothing about the missing sound card reaches the
// console. The sound driver itself stays until the process ends: taking it down waits for its
// hot-plug thread's next wake-up, up to a tenth of a second, for nothing.
class SdlSpeaker final : public Speaker {
public:
    SdlSpeaker() = default;
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void on(std::uint16_t toneHz) override;
    void off() override;
    void close();

    // What the sound thread reads: the tone, 0 for silence, and where in its period the wave is.
    struct Wave {
        std::atomic<std::uint16_t> toneHz{0};
        int sampleRate = 0;
        double phase = 0;
    };

private:
    void openOutput();

    Wave wave_;
    bool tried_ = false;  // the output was asked for, whether or not it opened
    std::uint32_t device_ = 0;
};

}  // namespace pc
