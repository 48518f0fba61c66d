// The series converters: each conversion per series, and whole runs against the I/O floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"

namespace {

constexpr int seriesPerRun = 1000;
constexpr std::size_t seriesBytes = 3 * frameBufferSize;

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

alignas(16) std::uint8_t series[seriesBytes];
alignas(16) std::uint8_t output[4 * frameBufferSize];

void fillSeries() {
    std::uint32_t seed = 1;
    for (auto& b : series) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
}

// One series converted in memory: to 4-bit pixels, or to the four plane images.
void conversionPerSeries(benchmark::State& state,
                         void (*convert)(const std::uint8_t*, std::uint8_t*, bool)) {
    const bool halfFrame = state.range(0) != 0;
    fillSeries();
    for (auto _ : state) {
        convert(series, output, halfFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 3 * frameSize(halfFrame));
    state.SetLabel(halfFrame ? "half frames" : "full frames");
}
BENCHMARK_CAPTURE(conversionPerSeries, seriesToNibbles, seriesToNibbles)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(conversionPerSeries, seriesToPlanes, seriesToPlanes)->Arg(0)->Arg(1);

std::string pictureFile(const pc::testing::TestMachine& m, long n, const char* extension) {
    return m.pictureDir() + "/s" + sequenceText(n) + extension;
}

void writeFullSeries(const pc::testing::TestMachine& m) {
    fillSeries();
    for (long n = 0; n < seriesPerRun; ++n) {
        series[0] = static_cast<std::uint8_t>(n);
        std::ofstream(pictureFile(m, n, ".3"), std::ios::binary)
            .write(reinterpret_cast<const char*>(series), seriesBytes);
    }
}

// One output file as a converter writes it: each block a write of its own.
struct Output {
    const char* extension;
    std::vector<std::size_t> blockBytes;
};

const Output colourPicture{".BMP", {colourHeaderSize, colourPictureSize(false)}};
const Output filmFrame{".4", {frameBufferSize, frameBufferSize, frameBufferSize, frameBufferSize}};

bool probe(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// What a run cannot do faster: the probe of output 00 (grey2bmp's question), NAME00.3 opened
// for its size, and for each series its file opened as the store opens it (read and write),
// its three frames read, the output created and written block by block, closed, and the next
// series probed; the last probe finds the missing file that ends the run.
void convertPlainly(const pc::testing::TestMachine& m, const Output& out) {
    probe(pictureFile(m, 0, out.extension));
    const int first = ::open(pictureFile(m, 0, ".3").c_str(), O_RDWR | O_CLOEXEC);
    struct stat status {};
    ::fstat(first, &status);
    ::close(first);
    long n = 0;
    do {
        const int in = ::open(pictureFile(m, n, ".3").c_str(), O_RDWR | O_CLOEXEC);
        for (int i = 0; i < 3; ++i) {
            benchmark::DoNotOptimize(::read(in, series + i * frameBufferSize, frameBufferSize));
        }
        ::close(in);
        const int fd = ::open(pictureFile(m, n, out.extension).c_str(),
                              O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t bytes : out.blockBytes)
            benchmark::DoNotOptimize(::write(fd, output, bytes));
        ::close(fd);
    } while (probe(pictureFile(m, ++n, ".3")));
    benchmark::ClobberMemory();
}

// Series a second that a whole run converts, and in the same run the plain loop over the same
// files and bytes; vs_floor is the floor's time over the program's (1 means as fast as the
// floor, 0.8 means 1.25 times its time).
void wholeRun(benchmark::State& state, int (*program)(), const Output& out,
              const char* keysAfterName) {
    pc::testing::TestMachine m;
    writeFullSeries(m);
    m.typeLine("s");
    m.typeLine("");
    if (m.run(program) != 0) state.SkipWithError("the first run did not end normally");
    double programSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.clearTranscript();
        m.typeLine("s");
        m.typeKeys(keysAfterName);
        m.typeLine("");
        state.ResumeTiming();
        const auto programStart = SteadyClock::now();
        if (m.run(program) != 0) state.SkipWithError("the run did not end normally");
        programSeconds += secondsSince(programStart);
        state.PauseTiming();
        const auto floorStart = SteadyClock::now();
        convertPlainly(m, out);
        floorSeconds += secondsSince(floorStart);
        state.ResumeTiming();
    }
    const auto converted = static_cast<double>(state.iterations() * seriesPerRun);
    state.SetItemsProcessed(state.iterations() * seriesPerRun);
    state.counters["floor_series_per_s"] = converted / floorSeconds;
    state.counters["vs_floor"] = floorSeconds / programSeconds;
}

// Output 00 is there from the first run, so every later run answers the question with J.
void grey2bmpOver1000FullSeries(benchmark::State& state) {
    wholeRun(state, runGrey2bmp, colourPicture, "j");
}
BENCHMARK(grey2bmpOver1000FullSeries)->Unit(benchmark::kMillisecond);

void grey2filmOver1000FullSeries(benchmark::State& state) {
    wholeRun(state, runGrey2film, filmFrame, "");
}
BENCHMARK(grey2filmOver1000FullSeries)->Unit(benchmark::kMillisecond);

}  // namespace
