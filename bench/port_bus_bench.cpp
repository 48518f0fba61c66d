// The host's cost per port access, and whole pictures on the simulated camera.
#include <benchmark/benchmark.h>

#include "capture/sensor.h"
#include "piclib/frames.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/parallel_port.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"

namespace {

using namespace pc::parallelPort;

// The same loop with nothing behind the call: what the loop itself costs.
void loopFloor(benchmark::State& state) {
    std::uint8_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            sum = static_cast<std::uint8_t>(sum + i);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(loopFloor);

// One read-out cell: five writes and one read through the bus to the simulated camera.
void cellOnSimulatedCamera(benchmark::State& state) {
    pc::testing::TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    std::uint8_t bits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            portOut(dataRegister, 0xBC);
            portOut(controlRegister, 0x00);
            portOut(dataRegister, 0x01);
            portOut(controlRegister, controlLine::selectIn);
            bits =
                static_cast<std::uint8_t>(bits + (portIn(statusRegister) & statusLine::paperOut));
            portOut(controlRegister, controlLine::init);
        }
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * 6000);  // port accesses
}
BENCHMARK(cellOnSimulatedCamera);

alignas(16) Frame picture;

void pictureOnSimulatedCamera(benchmark::State& state) {
    pc::testing::TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    const bool halfFrame = state.range(0) != 0;
    for (auto _ : state) {
        takePicture(picture, 0, halfFrame);
        benchmark::DoNotOptimize(picture[0]);
    }
    state.SetItemsProcessed(state.iterations() * (halfFrame ? 16384 : 32768) * 11);
    state.SetLabel(halfFrame ? "half frame" : "full frame");
}
BENCHMARK(pictureOnSimulatedCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
