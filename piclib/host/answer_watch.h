// A real port watched for a camera that answers: a port that the kernel lists where no hardware is,
// or a camera without power or cable, gives pictures of one level without a word.
#pragma once

#include <cstdint>
#include <functional>

#include "piclib/machine.h"

namespace pc {

// Passes every access through; calls silent once, with the status value, when the reads of a
// whole full picture have all shown the same pixel bit without any read ever showing the other.
// Once the bit has changed, the camera has answered and nothing more is watched.
class AnswerWatch final : public ParallelDevice {
public:
    AnswerWatch(ParallelDevice& port, std::function<void(std::uint8_t status)> silent);

    void writeData(std::uint8_t value) override { port_.writeData(value); }
    void writeControl(std::uint8_t value) override { port_.writeControl(value); }
    std::uint8_t readStatus() override;

private:
    ParallelDevice& port_;
    std::function<void(std::uint8_t)> silent_;
    bool watching_ = true;
    std::uint32_t sameReads_ = 0;
    std::uint8_t firstPixelBit_ = 0;
};

}  // namespace pc
