// The picture that capture stores of the held simulated scene on the test machine, in process:
// what the guest's capture should agree with.
//
// Usage: vm_reference_picture OUT_BMP HELD_AT_MS
// Runs capture with the answers the guest gives (the name bild, a full frame, a store, the end)
// and copies its bild00.BMP to OUT_BMP.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "capture/capture.h"
#include "piclib/simulated_camera.h"
#include "piclib/testing/test_machine.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_BMP HELD_AT_MS\n", argv[0]);
        return 2;
    }
    pc::testing::TestMachine machine;
    pc::SimulatedCamera camera(machine.clock());
    camera.holdStill(std::strtoull(argv[2], nullptr, 10));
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
