// Storing a single picture on the test machine, against the bare file calls it is built on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"

namespace {

alignas(16) Frame picture;
// The whole store: name lookup, create, header and frame, close, and the status line.
void storePictureFull(benchmark::State& state) {
    pc::testing::TestMachine m;
    const auto storeLoop = [&] {
        InitGraph();
        for (auto _ : state) storePicture(picture, "bild00", false);
        return 0;
    };
    if (m.run(storeLoop) != 0) state.SkipWithError("storePicture stopped");
    state.SetBytesProcessed(state.iterations() * fullMonoBmpSize);
}
BENCHMARK(storePictureFull);

// The floor: create, write the same 4158 bytes, close, in the same directory.
void plainFileCalls(benchmark::State& state) {
    pc::testing::TestMachine m;
    const std::string path = m.pictureDir() + "/bild00.BMP";
    std::uint8_t bytes[fullMonoBmpSize] = {};
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes)) {
            state.SkipWithError("the file calls failed");
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * fullMonoBmpSize);
}
BENCHMARK(plainFileCalls);

}  // namespace
