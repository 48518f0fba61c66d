// The PC speaker as a square wave through SDL audio.
#pragma once

#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// Opens the sound output at the first tone, so that a run without one never waits for a sound
// driver; the tone then sounds for its whole length from the moment the output plays. Where there
// is no sound output the speaker is silent, and nothing about the missing sound card reaches the
// console. The output is the process's own, shared by every speaker of it, and stays open, silent,
// until the process ends: closing it waits for the driver (two buffers' worth in ALSA, the sound
// thread's next wake-up elsewhere), and taking the driver down waits for its hot-plug thread's
// next wake-up, up to a tenth of a second, for nothing.
class SdlSpeaker final : public Speaker {
public:
    SdlSpeaker() = default;
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void on(std::uint16_t toneHz) override;
    void off() override;
};

}  // namespace pc
