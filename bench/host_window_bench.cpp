// The programs on the host's window and clock: the live loop with the window shown and not, and
// the player's period at 40 ms with the frames the window shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scripted_host.h"
#include "bench/window_watch.h"
#include "capture/capture.h"
#include "film/film_frame.h"
#include "piclib/frames.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using bench::FileEvent;
using bench::ScriptedHost;

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

double secondsBetween(std::uint64_t fromUs, std::uint64_t toUs) {
    return static_cast<double>(toUs - fromUs) / 1e6;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Whether a host path names a file of that name.
bool isFile(const std::string& hostPath, const std::string& name) {
    return hostPath.size() > name.size() &&
           hostPath.compare(hostPath.size() - name.size(), name.size(), name) == 0 &&
           hostPath[hostPath.size() - name.size() - 1] == '/';
}

// A numbered file name: "s", 7, ".3" gives s07.3.
std::string numbered(const char* base, long n, const char* extension) {
    std::string name(base);
    name += sequenceText(n);
    name += extension;
    return name;
}

bool needsWindow(benchmark::State& state, const ScriptedHost& m) {
    if (m.windowOpened()) return true;
    state.SkipWithError("no window could be opened: run with a display (Xvfb)");
    return false;
}

// ---- The live loop ----------------------------------------------------------------------------

// Twelve coarse steps take the exposure from its start at 100 ms below 1 ms, which the capture
// takes as 0.
constexpr int exposureSteps = 12;

// The passes a run is given: about two seconds of each kind of loop.
int livePassesFor(bool automatic, int exposureMs) {
    if (exposureMs > 0) return automatic ? 14 : 20;
    return automatic ? 40 : 600;
}

// Returns the passes that take the keys before the loop runs as measured.
template <typename Machine>
int typeLiveScript(Machine& m, bool automatic, int exposureMs) {
    const int steps = exposureMs == 0 ? exposureSteps : 0;
    const std::string keys =
        std::string(static_cast<std::size_t>(steps), 'A') + (automatic ? "Ä" : "");
    const int setupPasses = steps + (automatic ? 1 : 0);
    const int livePasses = livePassesFor(automatic, exposureMs);
    m.typeLine("bild");
    m.typeLine("V");
    m.typeKeys(keys);
    m.typeKeysAfterPolls(static_cast<std::uint64_t>(setupPasses + livePasses), "E");
    m.typeLine("");
    return setupPasses;
}

// What a run of the live loop gave, from the first pass at exposure 0 with everything set.
struct LiveRun {
    double passesPerSecond = 0;
    double showShare = 0;  // of the time, spent giving pictures to the window
    double pumpShare = 0;  // spent looking after the window's events
};

double timeShare(const std::vector<std::uint64_t>& starts, const std::vector<std::uint64_t>& ends,
                 std::uint64_t fromUs, std::uint64_t toUs) {
    double us = 0;
    for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i) {
        if (starts[i] >= fromUs && ends[i] <= toUs) us += static_cast<double>(ends[i] - starts[i]);
    }
    return us / static_cast<double>(toUs - fromUs);
}

LiveRun livePassesOnHost(benchmark::State& state, ScriptedHost& m, bool automatic, int exposureMs) {
    const int setupPasses = typeLiveScript(m, automatic, exposureMs);
    if (m.run(runCapture) != 0) state.SkipWithError("capture did not end normally");
    const auto& polls = m.pollTimesUs();
    const auto first = static_cast<std::size_t>(setupPasses);
    if (polls.size() <= first + 1) return {};
    const std::uint64_t fromUs = polls[first];
    const std::uint64_t toUs = polls.back();
    LiveRun run;
    run.passesPerSecond =
        static_cast<double>(polls.size() - 1 - first) / secondsBetween(fromUs, toUs);
    run.showShare = timeShare(m.showTimesUs(), m.showDoneUs(), fromUs, toUs);
    // The pumps are not logged one by one; nearly all of the run is the loop.
    run.pumpShare = static_cast<double>(m.pumpUs()) / static_cast<double>(toUs - fromUs);
    return run;
}

// The whole run on the test machine, whose waits cost nothing: the dialogue and the setup
// passes are a few of its passes.
double livePassesOnTestMachine(benchmark::State& state) {
    pc::testing::TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    typeLiveScript(m, false, 0);
    const auto start = SteadyClock::now();
    if (m.run(runCapture) != 0) state.SkipWithError("capture did not end normally");
    return static_cast<double>(m.polls()) / secondsSince(start);
}

// Each round runs the loop at exposure 0 on the test machine, on the host with a display that
// shows nothing, and with the window, the last two in turns of order so that a drift in the
// machine's load charges neither. The ratios are the medians of each round's own ratio.
void liveLoopWindow(benchmark::State& state) {
    ScriptedHost blind(false);
    ScriptedHost shown(true);
    blind.attachSimulatedCamera();
    shown.attachSimulatedCamera();
    std::vector<double> test, hidden, window, vsHidden, vsTest, showShare, pumpShare;
    for (auto _ : state) {
        const bool windowFirst = test.size() % 2 == 1;
        LiveRun run;
        if (windowFirst) run = livePassesOnHost(state, shown, false, 0);
        hidden.push_back(livePassesOnHost(state, blind, false, 0).passesPerSecond);
        if (!windowFirst) run = livePassesOnHost(state, shown, false, 0);
        if (!needsWindow(state, shown)) return;
        test.push_back(livePassesOnTestMachine(state));
        window.push_back(run.passesPerSecond);
        vsHidden.push_back(run.passesPerSecond / hidden.back());
        vsTest.push_back(run.passesPerSecond / test.back());
        showShare.push_back(run.showShare);
        pumpShare.push_back(run.pumpShare);
    }
    state.counters["test_machine_passes_per_s"] = medianOf(test);
    state.counters["no_window_passes_per_s"] = medianOf(hidden);
    state.counters["window_passes_per_s"] = medianOf(window);
    state.counters["window_vs_no_window"] = medianOf(vsHidden);
    state.counters["window_vs_test_machine"] = medianOf(vsTest);
    state.counters["show_share"] = medianOf(showShare);
    state.counters["pump_share"] = medianOf(pumpShare);
}
BENCHMARK(liveLoopWindow)->Iterations(11)->Unit(benchmark::kSecond);

// The automatic store of every picture against the same loop without it, both with the
// window, at the exposure given (the start value 100 ms, or 0). Each store is announced by its
// 45 ms tone, which the host's clock waits for.
void liveLoopAutomatic(benchmark::State& state) {
    const auto exposureMs = static_cast<int>(state.range(0));
    ScriptedHost shown(true);
    shown.attachSimulatedCamera();
    std::vector<double> off, on;
    for (auto _ : state) {
        off.push_back(livePassesOnHost(state, shown, false, exposureMs).passesPerSecond);
        if (!needsWindow(state, shown)) return;
        on.push_back(livePassesOnHost(state, shown, true, exposureMs).passesPerSecond);
    }
    state.counters["off_passes_per_s"] = medianOf(off);
    state.counters["automatic_passes_per_s"] = medianOf(on);
    state.counters["automatic_vs_off"] = medianOf(on) / medianOf(off);
}
BENCHMARK(liveLoopAutomatic)
    ->ArgName("exposure_ms")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

// ---- The player -------------------------------------------------------------------------------

std::string filmName(int n) {
    return numbered("f", n, ".4");
}

// Frame n's plane images: bytes that differ from frame to frame and from plane to plane.
std::vector<std::uint8_t> filmFrame(int n, bool halfFrame) {
    std::vector<std::uint8_t> bytes(pc::planeCount * frameSize(halfFrame));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096 * 13 + static_cast<unsigned>(n) * 29);
    return bytes;
}

void writeFilm(const std::string& pictureDir, int frames, bool halfFrame) {
    for (int n = 0; n < frames; ++n) {
        const auto bytes = filmFrame(n, halfFrame);
        std::ofstream(pictureDir + "/" + filmName(n), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
}

// One frame read in a pass: its open, its read and its close, and the open after it.
struct FrameRead {
    int frame;
    std::uint64_t openUs;
    std::uint64_t closeUs;
    std::uint64_t nextOpenUs;
    bool nextIsFrame;  // the next open is of the next frame, not the missing one after the film
};

std::vector<FrameRead> framesRead(const std::vector<FileEvent>& events, int frames) {
    std::vector<FrameRead> reads;
    for (std::size_t i = 0; i + 3 < events.size(); ++i) {
        const FileEvent& next = events[i + 3];
        if (events[i].op != pc::FileOp::open || events[i + 1].op != pc::FileOp::read ||
            events[i + 2].op != pc::FileOp::close || next.op != pc::FileOp::open) {
            continue;  // the dialogue's look-ups at frame 00
        }
        for (int n = 0; n < frames; ++n) {
            if (!isFile(events[i].hostPath, filmName(n))) continue;
            reads.push_back({n, events[i].atUs, events[i + 2].atUs, next.atUs,
                             n + 1 < frames && isFile(next.hostPath, filmName(n + 1))});
        }
    }
    return reads;
}

// Plays whole passes and ends on a key after the last: the player asks once for each frame it
// shows and once after each pause.
void playPasses(benchmark::State& state, ScriptedHost& m, int frames, int delayMs, int passes) {
    m.typeLine("f");
    m.typeLine(std::to_string(delayMs));
    m.typeKeysAfterPolls(static_cast<std::uint64_t>(passes * (frames + 1)), " ");
    if (m.run(runPlayer) != 0) state.SkipWithError("the player did not end normally");
    m.dropUnreadKeys();  // the key that ended the film
}

// The top left corner of the screen as each film frame leaves it, made by the frame display
// itself on the test machine: what the window must show while the frame is on.
const std::uint8_t* framePlanes = nullptr;  // the test machine's program takes no arguments

std::vector<bench::WatchedPixels> expectedCorners(int frames) {
    std::vector<bench::WatchedPixels> corners;
    pc::testing::TestMachine m;
    for (int n = 0; n < frames; ++n) {
        const auto bytes = filmFrame(n, false);
        framePlanes = bytes.data();
        m.run([] {
            InitGraph();
            showFilmFrame(framePlanes, false);
            return 0;
        });
        bench::WatchedPixels corner{};
        for (int y = 0; y < bench::watchedLines; ++y) {
            for (int x = 0; x < bench::watchedWidth; ++x)
                corner[static_cast<std::size_t>(y * bench::watchedWidth + x)] =
                    static_cast<std::uint8_t>(pc::colourAt(m.vga(), x, y));
        }
        corners.push_back(corner);
    }
    return corners;
}

// Three passes of 25 full frames at 40 ms on the host's clock. A frame's period runs from the
// open of its file to the open of the next; its read from that open to the close. The error is
// what the period holds beyond 40 ms and the read: the screen, the window and the clock's
// lateness. A frame is held back when the X display did not show it before the next file was
// opened (the last frame of a pass: before the missing one was looked for).
void playerPeriodAt40Ms(benchmark::State& state) {
    constexpr int frames = 25;
    constexpr int passes = 3;
    constexpr double delayMs = 40;
    ScriptedHost m(true);
    writeFilm(m.pictureDir(), frames, false);
    const auto corners = expectedCorners(frames);
    std::vector<double> periodsMs, readsMs, errorsMs;
    int heldBack = 0;
    int checked = 0;
    for (auto _ : state) {
        bench::WindowWatch watch(ScriptedHost::windowTitle, [&](const bench::WatchedPixels& seen) {
            const auto match = std::find(corners.begin(), corners.end(), seen);
            return match == corners.end() ? -1 : static_cast<int>(match - corners.begin());
        });
        playPasses(state, m, frames, static_cast<int>(delayMs), passes);
        if (!needsWindow(state, m)) return;
        const auto sightings = watch.sightings();
        if (!watch.sawWindow()) state.SkipWithError("the window was never seen on the display");
        for (const FrameRead& read : framesRead(m.fileEvents(), frames)) {
            ++checked;
            const bool seen = std::any_of(sightings.begin(), sightings.end(), [&](auto s) {
                return s.picture == read.frame && s.atUs >= read.openUs && s.atUs < read.nextOpenUs;
            });
            if (!seen) ++heldBack;
            if (!read.nextIsFrame) continue;
            const double periodMs = static_cast<double>(read.nextOpenUs - read.openUs) / 1e3;
            const double readMs = static_cast<double>(read.closeUs - read.openUs) / 1e3;
            periodsMs.push_back(periodMs);
            readsMs.push_back(readMs);
            errorsMs.push_back(periodMs - delayMs - readMs);
        }
    }
    state.counters["periods"] = static_cast<double>(periodsMs.size());
    state.counters["median_period_ms"] = medianOf(periodsMs);
    state.counters["median_read_ms"] = medianOf(readsMs);
    state.counters["median_error_ms"] = medianOf(errorsMs);
    state.counters["worst_error_ms"] = *std::max_element(errorsMs.begin(), errorsMs.end());
    state.counters["frames_checked"] = checked;
    state.counters["frames_held_back"] = heldBack;
}
BENCHMARK(playerPeriodAt40Ms)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
