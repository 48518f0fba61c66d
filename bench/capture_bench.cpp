// The camera's stores on the simulated camera: a whole grey series, and the live loop with and
// without the automatic store of every picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "capture/capture.h"
#include "capture/capture_state.h"
#include "capture/sensor.h"
#include "capture/series.h"
#include "piclib/frames.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"

namespace {

// The program functions run inside the machine, which takes only plain functions.
benchmark::State* running = nullptr;

void startCapture(bool automatic) {
    capture = CaptureState{};
    capture.baseName = "bild";
    capture.exposureTime = toReal48(100);
    capture.contrastFactor = toReal48(1.4L);
    capture.automatic = automatic;
    InitGraph();
}

int greySeries() {
    startCapture(false);
    for (auto _ : *running) takeGreySeries(capture.seriesCounter);
    return 0;
}

void wholeGreySeries(benchmark::State& state) {
    pc::testing::TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    // Every series is answered J and stored; the virtual clock makes the exposures free.
    m.typeKeys(std::string(1'000'000, 'j'));
    running = &state;
    if (m.run(greySeries) != 0) state.SkipWithError("the grey series stopped");
}
BENCHMARK(wholeGreySeries)->Unit(benchmark::kMillisecond);

// One pass of the main loop as the camera program runs it.
int livePasses() {
    startCapture(running->range(0) != 0);
    for (auto _ : *running) {
        takePicture(capture.liveFrame, wholeMs(capture.exposureTime.value), capture.halfFrame);
        handleKeys();
        showFrame(pc::allPlanes, capture.liveFrame, capture.halfFrame, 0);
    }
    running->counters["passes"] =
        benchmark::Counter(static_cast<double>(running->iterations()), benchmark::Counter::kIsRate);
    return 0;
}

void liveLoop(benchmark::State& state) {
    pc::testing::TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    // A key due far in the future keeps the keyboard polled without ever ending the input.
    m.typeKeysAtMs(1'000'000'000'000, "E");
    running = &state;
    if (m.run(livePasses) != 0) state.SkipWithError("the live loop stopped");
}
BENCHMARK(liveLoop)->ArgName("automatic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
