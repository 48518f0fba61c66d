// The PC speaker as a square wave through SDL audio.
#pragma once

#include <atomic>
#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// Opens the sound output at once, so that the first tone starts on time. Where there is no sound
// output the speaker is silent, and nothing about the missing sound card reaches the console.
class SdlSpeaker final : public Speaker {
public:
    SdlSpeaker();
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
    Wave wave_;
    std::uint32_t device_ = 0;
};

}  // namespace pc
