// bitcam-export on a film of 1000 frames, against libpng and giflib encoding the same pixels
// alone, both measured in each round so that the ratio compares like with like.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/export.h"
#include "exporter/frame_pictures.h"
#include "exporter/picture.h"
#include "piclib/frames.h"
#include "piclib/picture_store.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int filmFrames = 1000;
constexpr bool halfFrame = false;
constexpr int colourOfLevel[] = {0, 8, 7, 15};

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A lit wall in four grey bands with a white ball crossing it, as the simulated camera's films
// look: smooth areas and an edge that moves.
std::vector<std::uint8_t> filmFrame(int n) {
    const int rows = halfFrame ? halfFrameRows : fullFrameRows;
    std::vector<std::uint8_t> planes(4 * frameSize(halfFrame));
    const int ballX = 20 + (n * 3) % 88, ballRow = 40 + (n * 2) % 176;
    for (int row = 0; row < rows; ++row) {
        for (int x = 0; x < frameWidth; ++x) {
            const bool ball = std::hypot(x - ballX, row - ballRow) < 18;
            const int level = ball ? 3 : std::min(3, (x + row / 2) / 48);
            for (int k = 0; k < 4; ++k) {
                if (colourOfLevel[level] >> k & 1) {
                    planes[k * frameSize(halfFrame) + row * frameRowBytes + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    return planes;
}

class FilmFolder {
public:
    FilmFolder() {
        std::string pattern = (fs::temp_directory_path() / "bitcam-export-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (int n = 0; n < filmFrames; ++n) {
            frames_.push_back(filmFrame(n));
            std::ofstream(root_ / ("film" + sequenceText(n) + ".4"), std::ios::binary)
                .write(reinterpret_cast<const char*>(frames_.back().data()),
                       static_cast<std::streamsize>(frames_.back().size()));
        }
    }
    ~FilmFolder() { fs::remove_all(root_); }
    // An empty output folder for each round, emptied off the clock: a round measures exporting,
    // not replacing the files of the round before.
    std::string emptyOutput() const {
        fs::remove_all(root_ / "out");
        fs::create_directory(root_ / "out");
        return (root_ / "out").string();
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    const std::vector<std::vector<std::uint8_t>>& frames() const { return frames_; }

private:
    fs::path root_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

const FilmFolder& film() {
    static const FilmFolder folder;
    return folder;
}

// The pictures as the exporter shows them, made before any clock runs.
std::vector<Picture> filmPictures() {
    std::vector<Picture> pictures;
    for (const auto& planes : film().frames()) {
        pictures.push_back(filmFramePicture(planes.data(), halfFrame));
    }
    return pictures;
}

int appendToMemory(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// giflib alone: the same enlarged rows, colour table, loop and delays, into memory.
void giflibAlone(const std::vector<std::vector<GifPixelType>>& frames, int width, int rows,
                 std::vector<std::uint8_t>& out) {
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToMemory, &error);
    EGifSetGifVersion(gif, true);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        const GifByteType grey = screenGreys.shades[i];
        colours[i] = {grey, grey, grey};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    EGifPutScreenDesc(gif, width, rows, 8, 0, map);
    GifFreeMapObject(map);
    static const GifByteType loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, reinterpret_cast<const GifByteType*>("NETSCAPE2.0"));
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    for (const auto& frame : frames) {
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, 0, 0, width, rows, false, nullptr);
        for (int y = 0; y < rows; ++y) {
            EGifPutLine(gif, const_cast<GifPixelType*>(frame.data()) + y * width, width);
        }
    }
    EGifCloseFile(gif, &error);
}

int exportQuietly(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runExport(args, out, err, false);
    if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return status;
}

// Each round exports into an empty folder and then lets the library alone encode the same
// pixels; the export's time is the round's time, and the ratio compares the two sums.
template <typename Alone>
void exportAgainstAlone(benchmark::State& state, const std::vector<std::string>& args,
                        Alone alone) {
    double exportSeconds = 0, aloneSeconds = 0;
    for (auto _ : state) {
        film().emptyOutput();
        const auto start = SteadyClock::now();
        if (exportQuietly(args) != 0) state.SkipWithError("the export failed");
        const double seconds = secondsSince(start);
        exportSeconds += seconds;
        state.SetIterationTime(seconds);
        const auto aloneStart = SteadyClock::now();
        alone();
        aloneSeconds += secondsSince(aloneStart);
    }
    const double frames = static_cast<double>(state.iterations()) * filmFrames;
    state.counters["export_fps"] = frames / exportSeconds;
    state.counters["alone_fps"] = frames / aloneSeconds;
    state.counters["ratio"] = aloneSeconds / exportSeconds;
}

// The film of 1000 frames to one looping GIF: read, converted, enlarged and encoded.
void filmToGif(benchmark::State& state) {
    const Enlargement enlargement{};
    const std::vector<Picture> pictures = filmPictures();
    const int width = enlargedWidth(pictures[0], enlargement);
    const int rows = enlargedRows(pictures[0], enlargement);
    std::vector<std::vector<GifPixelType>> frames;
    for (const Picture& picture : pictures) {
        std::vector<GifPixelType> pixels(static_cast<std::size_t>(width) * rows);
        for (int row = 0; row < picture.rows; ++row) {
            for (int copy = 0; copy < enlargement.rowRepeat(); ++copy) {
                enlargeRow(picture, row, enlargement,
                           pixels.data() + (row * enlargement.rowRepeat() + copy) * width);
            }
        }
        frames.push_back(std::move(pixels));
    }
    const std::vector<std::string> args = {"--film", film().path("film"), "-o", film().path("out")};
    exportAgainstAlone(state, args, [&] {
        std::vector<std::uint8_t> memory;
        giflibAlone(frames, width, rows, memory);
        benchmark::DoNotOptimize(memory.data());
    });
}
BENCHMARK(filmToGif)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// The same 1000 film frames each to a PNG, against libpng writing the same greys to memory.
void framesToPng(benchmark::State& state) {
    const Enlargement enlargement{};
    std::vector<std::vector<std::uint8_t>> greys;
    for (const Picture& picture : filmPictures())
        greys.push_back(enlargedGreys(picture, enlargement));
    std::vector<std::string> args = {"-o", film().path("out")};
    for (int n = 0; n < filmFrames; ++n)
        args.push_back(film().path("film" + sequenceText(n) + ".4"));
    std::vector<std::uint8_t> memory(1 << 20);
    exportAgainstAlone(state, args, [&] {
        for (const auto& picture : greys) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = frameWidth;
            image.height = static_cast<png_uint_32>(picture.size() / frameWidth);
            image.format = PNG_FORMAT_GRAY;
            png_alloc_size_t size = memory.size();
            png_image_write_to_memory(&image, memory.data(), &size, 0, picture.data(), 0, nullptr);
            benchmark::DoNotOptimize(size);
        }
    });
}
BENCHMARK(framesToPng)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
