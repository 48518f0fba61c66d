// The work of a converter's series and of the player's frame beyond the file floor, part by
// part: the grey rule, the picture store's reads and writes beside the floor's plain calls on
// the same files, the host path of a name and the screen. Every part in full and half frames,
// on the test machine's files. bench/run-report shows the figures in docs/performance.md.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "film/film_frame.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "piclib/unique_fd.h"

namespace {

alignas(16) std::uint8_t series[kindRow(PictureKind::greySeries).frameSizes * frameBufferSize];
alignas(16) std::uint8_t output[filmFrameBufferSize];
static_assert(sizeof output >= colourPictureSize(false));

void fillSeries() {
    std::uint32_t seed = 1;
    for (auto& b : series) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
}

// The name of a mode's files, without their number and extension.
std::string stemOf(bool halfFrame) {
    return halfFrame ? "half" : "full";
}

// The numbered name of a mode's files, without an extension.
std::string baseName(bool halfFrame) {
    return stemOf(halfFrame) + "00";
}

std::string fileOf(PictureKind kind, bool halfFrame) {
    return nameOfKind(baseName(halfFrame), kind);
}

// The files the parts read and replace, of their kind's size in the mode, as the programs find
// them in steady state.
void writeFiles(const pc::testing::TestMachine& m) {
    for (const PictureKind kind :
         {PictureKind::greySeries, PictureKind::colourPicture, PictureKind::filmFrame}) {
        for (const bool halfFrame : {false, true}) {
            const std::vector<char> content(fileBytes(kind, halfFrame), 0x5A);
            std::ofstream(m.pictureDir() + "/" + fileOf(kind, halfFrame), std::ios::binary)
                .write(content.data(), static_cast<std::streamsize>(content.size()));
        }
    }
}

// A part that runs inside the test machine, as the programs' routines do.
template <typename Part>
void onTestMachine(benchmark::State& state, Part part) {
    pc::testing::TestMachine m;
    writeFiles(m);
    fillSeries();
    const int status = m.run([&] {
        InitGraph();
        for (auto _ : state) {
            part();
            benchmark::ClobberMemory();
        }
        return 0;
    });
    if (status != 0) state.SkipWithError("the part stopped the machine");
}

// ---- The conversions -----------------------------------------------------------------------

void nibbles(benchmark::State& state, bool halfFrame) {
    onTestMachine(state, [&] { seriesToNibbles(series, output, halfFrame); });
}

void planes(benchmark::State& state, bool halfFrame) {
    onTestMachine(state, [&] { seriesToPlanes(series, output, halfFrame); });
}

// ---- The picture store, and the floor's plain calls on the same files -----------------------

std::uint16_t bytesRead = 0;

void seriesReadStore(benchmark::State& state, bool halfFrame) {
    const std::string name = fileOf(PictureKind::greySeries, halfFrame);
    onTestMachine(state, [&] {
        benchmark::DoNotOptimize(readFramesFound(name, series, bytesRead, halfFrame,
                                                 kindRow(PictureKind::greySeries).frameSizes));
    });
}

void colourPictureWriteStore(benchmark::State& state, bool halfFrame) {
    onTestMachine(state, [&] { storeColourPicture(output, baseName(halfFrame), halfFrame); });
}

void filmFrameWriteStore(benchmark::State& state, bool halfFrame) {
    const std::string name = fileOf(PictureKind::filmFrame, halfFrame);
    onTestMachine(state, [&] {
        pc::DosFile file;
        createChecked(name, file);
        writeFrames(output, pc::planeCount, file, halfFrame);
        closeChecked(file);
    });
}

// As the player reads its frames: by the run's kept path, the planes as the file holds them.
void filmFrameReadStore(benchmark::State& state, bool halfFrame) {
    RunPath path(stemOf(halfFrame), PictureKind::filmFrame);
    onTestMachine(state, [&] { readFilmFrame(path.of(0), output, bytesRead, halfFrame); });
}

// As the file floor does it: an input opened for reading and writing, read with one call and
// closed; an output opened, written over its earlier bytes with one call, cut to them and closed,
// as the store replaces a file. The path is the one the store opens, through the current
// directory's "..".
template <bool create>
void plainCalls(benchmark::State& state, PictureKind kind, bool halfFrame) {
    pc::testing::TestMachine m;
    writeFiles(m);
    const std::string path = m.rootDir() + "/work/../bilder/" + fileOf(kind, halfFrame);
    const std::size_t bytes = fileBytes(kind, halfFrame);
    const int flags = create ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDWR | O_CLOEXEC;
    for (auto _ : state) {
        const pc::UniqueFd fd(::open(path.c_str(), flags, 0666));
        const ssize_t done =
            create ? ::write(fd.get(), output, bytes) : ::read(fd.get(), output, bytes);
        const bool cut = !create || ::ftruncate(fd.get(), static_cast<off_t>(bytes)) == 0;
        if (done != static_cast<ssize_t>(bytes) || !cut) {
            state.SkipWithError("the plain calls failed");
        }
    }
}

void seriesReadPlain(benchmark::State& state, bool halfFrame) {
    plainCalls<false>(state, PictureKind::greySeries, halfFrame);
}
void colourPictureWritePlain(benchmark::State& state, bool halfFrame) {
    plainCalls<true>(state, PictureKind::colourPicture, halfFrame);
}
void filmFrameWritePlain(benchmark::State& state, bool halfFrame) {
    plainCalls<true>(state, PictureKind::filmFrame, halfFrame);
}
void filmFrameReadPlain(benchmark::State& state, bool halfFrame) {
    plainCalls<false>(state, PictureKind::filmFrame, halfFrame);
}

// What every store call above pays for its name before the open: the folder's key, the host
// path built and the name converted. The open finds the file under it, so no call looks at the
// folder.
void namePath(benchmark::State& state, bool halfFrame) {
    const std::string path = picturePath(fileOf(PictureKind::greySeries, halfFrame));
    onTestMachine(state, [&] {
        benchmark::DoNotOptimize(pc::hostPathAsTyped(*pc::machine().files, path));
    });
}

// ---- The screen ----------------------------------------------------------------------------

// grey2bmp's display of a series: the status line and the three exposures side by side.
void seriesShown(benchmark::State& state, bool halfFrame) {
    onTestMachine(state, [&] {
        showStatus(baseName(halfFrame));
        for (int i = 0; i < kindRow(PictureKind::greySeries).frameSizes; ++i) {
            showFrame(pc::allPlanes, series + i * frameBufferSize, halfFrame,
                      static_cast<std::uint16_t>(i * frameRowBytes));
        }
    });
}

// grey2film's and the player's display of a film frame.
void filmFrameShown(benchmark::State& state, bool halfFrame) {
    onTestMachine(state, [&] { showFilmFrame(output, halfFrame); });
}

struct Part {
    const char* name;
    void (*measure)(benchmark::State&, bool halfFrame);
};

constexpr Part parts[] = {
    {"nibbles", nibbles},
    {"planes", planes},
    {"seriesRead/store", seriesReadStore},
    {"seriesRead/plain", seriesReadPlain},
    {"colourPictureWrite/store", colourPictureWriteStore},
    {"colourPictureWrite/plain", colourPictureWritePlain},
    {"filmFrameWrite/store", filmFrameWriteStore},
    {"filmFrameWrite/plain", filmFrameWritePlain},
    {"filmFrameRead/store", filmFrameReadStore},
    {"filmFrameRead/plain", filmFrameReadPlain},
    {"namePath", namePath},
    {"seriesShown", seriesShown},
    {"filmFrameShown", filmFrameShown},
};

// Each part in both modes, named PART/full and PART/half.
const bool registered = [] {
    for (const Part& part : parts) {
        for (const bool halfFrame : {false, true}) {
            const std::string name = std::string(part.name) + (halfFrame ? "/half" : "/full");
            benchmark::RegisterBenchmark(name.c_str(), part.measure, halfFrame);
        }
    }
    return true;
}();

}  // namespace
