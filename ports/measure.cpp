// A picture's two scans from the time of each access: per cell, the preset writes the data lines
// twice and the control lines three times, the read-out does the same and reads the status once.
#include "ports/measure.h"

#include <chrono>

#include "piclib/frames.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/parallel_port.h"

namespace ports {
namespace {

using Clock = std::chrono::steady_clock;

template <typename Access>
double microsecondsEach(Access access) {
    const auto start = Clock::now();
    for (int i = 0; i < accessesTimed; ++i) access();
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / accessesTimed;
}

constexpr int fullPictureCells = frameWidth * fullFrameRows;
constexpr double originalAccessUs = 1.0;  // the ISA bus's port access

struct CellTimes {
    double presetUs;
    double readOutUs;
};

CellTimes cellTimes(const AccessTimes& times) {
    const double preset = 2 * times.dataWriteUs + 3 * times.controlWriteUs;
    return {preset, preset + times.statusReadUs};
}

double scansSeconds(const CellTimes& cell, int cells) {
    return cells * (cell.presetUs + cell.readOutUs) / 1e6;
}

// A cell is exposed from its preset to its read-out: the rest of the preset after it and the
// read-out up to it, on average a whole preset scan and half the read-outs' longer cells.
double scanLightSeconds(const CellTimes& cell, int cells) {
    return (cells * cell.presetUs + (cells - 1) / 2.0 * (cell.readOutUs - cell.presetUs)) / 1e6;
}

}  // namespace

AccessTimes timeAccesses(pc::ParallelDevice& port) {
    namespace line = pc::parallelPort::controlLine;
    AccessTimes times;
    times.dataWriteUs = microsecondsEach([&] { port.writeData(0); });
    times.controlWriteUs = microsecondsEach([&] { port.writeControl(line::init); });
    times.statusReadUs = microsecondsEach([&] { port.readStatus(); });
    return times;
}

std::string scanTimesText(const std::string& port, const AccessTimes& times) {
    const CellTimes here = cellTimes(times);
    const CellTimes original = cellTimes({originalAccessUs, originalAccessUs, originalAccessUs});
    const int halfCells = fullPictureCells / 2;
    return pc::formatted(
        pc::tr(
            "%s: %d accesses of each kind\n"
            "  data write     %.2f µs\n"
            "  control write  %.2f µs\n"
            "  status read    %.2f µs\n"
            "A full picture's two scans take %.2f s here (the original bus: %.2f s), a half "
            "picture's %.2f s (%.2f s).\n"
            "The scans add light: a cell is exposed from its preset to its read-out, so besides "
            "the "
            "exposure time a full picture takes in about %.2f s of light here (the original bus: "
            "%.2f s) and comes out brighter; a shorter exposure gives the picture of the old "
            "one.\n"),
        port.c_str(), accessesTimed, times.dataWriteUs, times.controlWriteUs, times.statusReadUs,
        scansSeconds(here, fullPictureCells), scansSeconds(original, fullPictureCells),
        scansSeconds(here, halfCells), scansSeconds(original, halfCells),
        scanLightSeconds(here, fullPictureCells), scanLightSeconds(original, fullPictureCells));
}

}  // namespace ports
