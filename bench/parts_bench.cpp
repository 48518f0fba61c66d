// What a film frame and a grey series cost, part by part, each against the plain system calls
// under it: the file calls through the picture store, the DOS name lookup, the screen, the keys.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "grey2bmp/grey2bmp.h"
#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/host/host_machine.h"
#include "piclib/host/sdl_session.h"
#include "piclib/host/sdl_window.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"

namespace {

alignas(16) std::uint8_t buffers[4 * frameBufferSize];

// The files the parts work on, each as the programs leave them: a film frame, a full grey
// series, a 16-colour picture.
void writeFiles(const pc::testing::TestMachine& m) {
    const auto write = [&](const char* name, std::size_t bytes) {
        const std::vector<char> content(bytes, 0x5A);
        std::ofstream(m.pictureDir() + "/" + name, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    };
    write("f00.4", 4 * frameBufferSize);
    write("s00.3", 3 * frameBufferSize);
    write("o00.BMP", fullColourBmpSize);
}

// ---- The floors: plain calls on the same files ------------------------------------------------

// An existing file opened for reading and writing, as the store opens it, or created; then one
// read or write a block; closed. The path is the one the store opens, through the current
// directory's "..".
void plainCalls(benchmark::State& state, const char* name, bool create,
                std::vector<std::size_t> blocks) {
    pc::testing::TestMachine m;
    writeFiles(m);
    const std::string path = m.rootDir() + "/work/../bilder/" + name;
    const int flags = create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
        std::size_t offset = 0;
        for (const std::size_t bytes : blocks) {
            benchmark::DoNotOptimize(create ? ::write(fd, buffers + offset, bytes)
                                            : ::read(fd, buffers + offset, bytes));
            offset += create ? 0 : bytes;
        }
        ::close(fd);
    }
}
BENCHMARK_CAPTURE(plainCalls, filmFrameRead, "f00.4", false, {4096, 4096, 4096, 4096});
BENCHMARK_CAPTURE(plainCalls, seriesRead, "s00.3", false, {4096, 4096, 4096});
BENCHMARK_CAPTURE(plainCalls, colourPictureWrite, "o00.BMP", true, {118, 16384});
BENCHMARK_CAPTURE(plainCalls, filmFrameWrite, "f00.4", true, {4096, 4096, 4096, 4096});
BENCHMARK_CAPTURE(plainCalls, probe, "s00.3", false, {});

// ---- The same through the programs' own routines, on the test machine ------------------------

void programPart(benchmark::State& state, void (*part)()) {
    pc::testing::TestMachine m;
    writeFiles(m);
    m.run([&] {
        InitGraph();
        for (auto _ : state) part();
        return 0;
    });
}

std::uint16_t bytesRead = 0;

void readFilmFrame() {
    readFrames("f00.4", buffers, bytesRead, false, 4);
}
void readSeries() {
    readFrames("s00.3", buffers, bytesRead, false, 3);
}
void storeColour() {
    storeColourPicture(buffers, "o00", false);
}
void statusLine() {
    showStatus("o999");
}
void writeFilmFrame() {
    pc::DosFile file;
    createChecked("f00.4", file);
    for (int p = 0; p < 4; ++p) writeFrame(buffers + p * frameBufferSize, file, false);
    closeChecked(file);
}
void probeSeries() {
    benchmark::DoNotOptimize(fileExists("s00.3"));
}
void lookUpName() {
    benchmark::DoNotOptimize(pc::hostPathOf(*pc::machine().files, picturePath("f00.4")));
}
// grey2bmp's three exposures side by side in every plane, as a series is converted.
void showThreeExposures() {
    for (int i = 0; i < 3; ++i)
        showFrame(pc::allPlanes, buffers + i * frameBufferSize, false,
                  static_cast<std::uint16_t>(i * 16));
}

BENCHMARK_CAPTURE(programPart, readFramesFilmFrame, readFilmFrame);
BENCHMARK_CAPTURE(programPart, readFramesSeries, readSeries);
BENCHMARK_CAPTURE(programPart, storeColourPicture, storeColour);
BENCHMARK_CAPTURE(programPart, showStatus, statusLine);
BENCHMARK_CAPTURE(programPart, writeFrameFilmFrame, writeFilmFrame);
BENCHMARK_CAPTURE(programPart, fileExists, probeSeries);
BENCHMARK_CAPTURE(programPart, hostPathOf, lookUpName);
BENCHMARK_CAPTURE(programPart, showThreeExposures, showThreeExposures);

// ---- The host keyboard ------------------------------------------------------------------------

// Once a frame the player asks whether a key is waiting. On the host that looks at the window's
// keys and at standard input; here standard input is a pipe that nobody writes to, as when a
// script drives the program, and the window is open where there is a display.
void keyWaitingOnHost(benchmark::State& state) {
    int input[2];
    if (::pipe(input) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const int savedStdin = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO);
    {
        pc::HostMachine host("benchmark", "benchmark");
        state.SetLabel(host.window().open() ? "window open" : "no display, no window");
        pc::Keyboard& keyboard = *host.machine().keyboard;
        for (auto _ : state) benchmark::DoNotOptimize(keyboard.keyWaiting());
    }
    pc::quitSdl();
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    ::close(input[0]);
    ::close(input[1]);
}
BENCHMARK(keyWaitingOnHost);

}  // namespace
