// The picture that capture stores of the held simulated scene on the test machine, in process:
// what the guest's capture should agree with.
//
// Usage: vm_reference_picture OUT_BMP HELD_AT_MS LATE_US
// Runs capture with the answers the guest gives (the name bild, a full frame, a store, the end),
// every wait ending LATE_US late for the camera as it did in the guest, and copies its
// bild00.BMP to OUT_BMP.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "capture/capture.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/machine.h"
#include "piclib/testing/test_machine.h"

namespace {

// The test machine's clock as the camera sees it when each wait ends late.
class LateClock final : public pc::Clock {
public:
    LateClock(pc::Clock& clock, std::uint64_t lateUs) : clock_(clock), lateUs_(lateUs) {}
    std::uint64_t nowUs() override {
        const std::uint64_t now = clock_.nowUs();
        if (now != lastUs_) lateness_ += lateUs_;  // time passes only in a wait
        lastUs_ = now;
        return now + lateness_;
    }
    void sleepUntilUs(std::uint64_t deadlineUs) override { clock_.sleepUntilUs(deadlineUs); }

private:
    pc::Clock& clock_;
    std::uint64_t lateUs_;
    std::uint64_t lastUs_ = 0;
    std::uint64_t lateness_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT_BMP HELD_AT_MS LATE_US\n", argv[0]);
        return 2;
    }
    pc::testing::TestMachine machine;
    LateClock clock(machine.clock(), std::strtoull(argv[3], nullptr, 10));
    pc::SimulatedCamera camera(
        clock, std::make_unique<pc::StudioScene>(std::strtoull(argv[2], nullptr, 10)));
    machine.attach(camera);
    machine.typeLine("");
    machine.typeLine("V");
    machine.typeKeys(" E");
    machine.typeLine("");
    const int status = machine.run(runCapture);
    if (status != 0) {
        std::fprintf(stderr, "capture ended with status %d\n", status);
        return 1;
    }
    std::error_code error;
    std::filesystem::copy_file(machine.pictureDir() + "/bild00.BMP", argv[1],
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    return 0;
}
