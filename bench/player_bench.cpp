// The film player at delay 0 against the I/O floor: the same files opened, read and closed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "film/film_frame.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

constexpr int framesPerPass = 25;
constexpr int passesPerRun = 4;

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

std::string filmFile(const pc::testing::TestMachine& m, int n) {
    return m.pictureDir() + "/f" + sequenceText(n) + ".4";
}

void writeFilm(const pc::testing::TestMachine& m, bool halfFrame) {
    std::vector<char> bytes(pc::planeCount * frameSize(halfFrame));
    for (int n = 0; n < framesPerPass; ++n) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + n);
        std::ofstream(filmFile(m, n), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// What a pass cannot do faster: each file opened as the player opens it (read and write),
// its plane images read one by one, closed; and the open of the missing file that ends it.
void readFilmPlainly(const pc::testing::TestMachine& m, bool halfFrame) {
    static std::uint8_t planes[filmFrameBufferSize];
    for (int n = 0; n <= framesPerPass; ++n) {
        const int fd = ::open(filmFile(m, n).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        for (int p = 0; p < pc::planeCount; ++p) {
            benchmark::DoNotOptimize(
                ::read(fd, planes + p * frameBufferSize, frameSize(halfFrame)));
        }
        ::close(fd);
    }
    benchmark::ClobberMemory();
}

// Frames a second that the player shows at delay 0 (the pause between passes costs nothing on
// the virtual clock), and the same in the same run for the floor; vs_floor is their ratio.
void playerAtDelay0(benchmark::State& state) {
    const bool halfFrame = state.range(0) != 0;
    pc::testing::TestMachine m;
    writeFilm(m, halfFrame);
    double playerSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.typeLine("f");
        m.typeLine("0");
        // The player polls once for each frame it shows and once after each pause.
        m.typeKeysAfterPolls(passesPerRun * (framesPerPass + 1), " ");
        state.ResumeTiming();
        const auto playerStart = SteadyClock::now();
        if (m.run(runPlayer) != 0) state.SkipWithError("the player did not end normally");
        playerSeconds += secondsSince(playerStart);
        state.PauseTiming();
        m.run([] {
            waitKey();  // the key that ended the film
            return 0;
        });
        const auto floorStart = SteadyClock::now();
        for (int pass = 0; pass < passesPerRun; ++pass) readFilmPlainly(m, halfFrame);
        floorSeconds += secondsSince(floorStart);
        state.ResumeTiming();
    }
    const auto frames = static_cast<double>(state.iterations() * passesPerRun * framesPerPass);
    state.SetItemsProcessed(state.iterations() * passesPerRun * framesPerPass);
    state.counters["floor_fps"] = frames / floorSeconds;
    state.counters["vs_floor"] = floorSeconds / playerSeconds;
    state.SetLabel(halfFrame ? "half frames" : "full frames");
}
BENCHMARK(playerAtDelay0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The screen's share of a frame: the four plane images of one film frame shown.
void showingAFilmFrame(benchmark::State& state) {
    const bool halfFrame = state.range(0) != 0;
    pc::testing::TestMachine m;
    m.run([] {
        InitGraph();
        return 0;
    });
    static std::uint8_t planes[filmFrameBufferSize];
    for (auto _ : state) {
        showFilmFrame(planes, halfFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(halfFrame ? "half frames" : "full frames");
}
BENCHMARK(showingAFilmFrame)->Arg(0)->Arg(1);

}  // namespace
