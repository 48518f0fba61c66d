// The pixel bit of the status reads counted until it changes or a whole picture has passed.
#include "piclib/host/answer_watch.h"

#include <utility>

#include "piclib/frames.h"
#include "piclib/parallel_port.h"

namespace pc {
namespace {

// A full picture reads each of its cells once.
constexpr std::uint32_t readsOfFullPicture = frameBufferSize * 8;

}  // namespace

AnswerWatch::AnswerWatch(ParallelDevice& port, std::function<void(std::uint8_t)> silent)
    : port_(port), silent_(std::move(silent)) {}

std::uint8_t AnswerWatch::readStatus() {
    const std::uint8_t status = port_.readStatus();
    if (!watching_) return status;
    const std::uint8_t pixelBit = status & parallelPort::statusLine::paperOut;
    if (sameReads_ == 0) firstPixelBit_ = pixelBit;
    if (pixelBit != firstPixelBit_) {
        watching_ = false;
    } else if (++sameReads_ == readsOfFullPicture) {
        watching_ = false;
        silent_(status);
    }
    return status;
}

}  // namespace pc
