// The PC services on top of the installed machine's devices.
#include "piclib/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "piclib/detail/font8x8.h"
#include "piclib/detail/planar.h"
#include "piclib/machine.h"
#include "piclib/parallel_port.h"

namespace pc {
namespace {

// Carries out the program's calls on the one installed Machine: drawing goes into the planes of
// its VgaScreen, while text, keys, sound, time and the parallel port go to its devices. Drawing
// only marks the planes as changed; tick at a resting point, or showBeforeWait ahead of a wait,
// hands them to the display. pollBreak is called along the way, and ended input or a run-time
// error leaves through stopWith. installMachine has to come first, because the services
// dereference installed without a check.
Machine* installed = nullptr;

constexpr std::uint64_t showIntervalUs = 16'000;  // about 60 pictures a second
constexpr unsigned videoWritesPerBreakLook = 256;
constexpr std::uint64_t waitSliceUs = 5'000;  // how promptly a break in the window ends a wait

// Every way out of a program: the machine's stopper does not come back.
[[noreturn]] void stopWith(int status) {
    installed->stopper->stop(status);
    std::abort();
}

// A resting point of the program: looks after the window and shows the planes when they changed,
// never more often than needed.
void tick() {
    installed->display->pollBreak();
    VgaScreen& vga = installed->state.screen;
    if (!vga.graphicsOn || !vga.changed) return;
    const std::uint64_t now = installed->clock->nowUs();
    std::uint64_t& lastShowUs = installed->state.lastShowUs;
    // Too early leaves changed set, so a later tick still shows the picture: after one shown at
    // 100000 us, a tick at 110000 returns here and one at 116000 shows.
    if (now - lastShowUs < showIntervalUs) return;
    lastShowUs = now;
    vga.changed = false;
    installed->display->show(vga);
}

void showNow() {
    VgaScreen& vga = installed->state.screen;
    if (!vga.graphicsOn) return;
    // Shows without asking for the interval but restarts it, so the next tick holds off for a full
    // 16 ms.
    installed->state.lastShowUs = installed->clock->nowUs();
    vga.changed = false;
    installed->display->show(vga);
}

// Before a wait the planes are shown as they are, so the window never holds a picture back.
void showBeforeWait() {
    installed->display->pollBreak();
    if (installed->state.screen.changed) showNow();
}

// A drawing call is never a resting point: an erase and its redraw reach the window together.
void drawn(VgaScreen& vga) {
    vga.changed = true;
    installed->display->pollBreak();
}

void requireGraphics() {
    if (installed->state.screen.graphicsOn) return;
    installed->console->write("BGI Error: Graphics not initialized (use InitGraph)\n");
    stopWith(graphicsNotInitializedStatus);
}

void putPixel(VgaScreen& vga, int x, int y, int colour) {
    // Clipping happens here, pixel by pixel, so Line and OutTextXY may run past the edges; without
    // it a point outside would index beyond its row or plane.
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) return;
    const int offset = y * bytesPerLine + x / 8;
    // The leftmost pixel of a byte is its highest bit: x = 10 lies in byte 1 of the row, bit 0x20.
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < planeCount; ++k) {
        // Each bit of the colour goes to its own plane: colour 5 sets the pixel in planes 0 and 2
        // and clears it in the others. The map mask plays no part here.
        auto& plane = vga.planes[k][offset];
        plane = (colour >> k) & 1 ? plane | bit : plane & static_cast<std::uint8_t>(~bit);
    }
}

}  // namespace

void installMachine(Machine& machine) {
    // Only the address is kept, so the machine must outlive its use here.
    installed = &machine;
    machine.state = PcState{};
}

Machine& machine() {
    return *installed;
}
VgaScreen& screen() {
    return installed->state.screen;
}

void endOfInput() {
    stopWith(breakStatus);
}

// Video memory was written: a break asked in the window is looked for now and then.
void screenWritten() {
    PcState& state = installed->state;
    state.screen.changed = true;
    if (++state.videoWritesSinceBreakLook >= videoWritesPerBreakLook) {
        state.videoWritesSinceBreakLook = 0;
        installed->display->pollBreak();
    }
}

void frameDisplayed() {
    tick();
}

// The same interval test as in tick, but it shows nothing and does not ask whether the planes
// changed.
bool windowTakesNextPicture() {
    const VgaScreen& vga = installed->state.screen;
    return vga.graphicsOn &&
           installed->clock->nowUs() - installed->state.lastShowUs >= showIntervalUs;
}

}  // namespace pc

using pc::installed;

void InitGraph() {
    pc::VgaScreen& vga = pc::screen();
    // A refused open leaves graphicsOn as it was; on a fresh machine that is false, and the next
    // drawing call ends the program in requireGraphics.
    if (!installed->display->open()) return;
    for (auto& plane : vga.planes) plane.fill(0);
    vga.graphicsOn = true;
    vga.mapMask = pc::allPlanes;
    vga.colour = 15;
    pc::showNow();
}

void SetColor(int colour) {
    pc::VgaScreen& vga = pc::screen();
    pc::requireGraphics();
    // Only the low four bits count: 16 becomes 0 and -1 becomes 15.
    vga.colour = static_cast<std::uint8_t>(colour & 15);
}

// Bresenham's line for every direction, both ends drawn. From (0,0) to (3,1), dx is 3, dy is -1
// and error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
void Line(int x1, int y1, int x2, int y2) {
    pc::VgaScreen& vga = pc::screen();
    pc::requireGraphics();
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        pc::putPixel(vga, x1, y1, vga.colour);
        if (x1 == x2 && y1 == y2) break;
        // Taken once for both tests: the x step changes error, and the y test must still see the
        // old value for a diagonal step to come out right.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y1 += stepY;
        }
    }
    pc::drawn(vga);
}

void OutTextXY(int x, int y, std::string_view text) {
    pc::VgaScreen& vga = pc::screen();
    pc::requireGraphics();
    text = text.substr(0, std::min(text.size(), pc::longestLine));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps characters above 127 from becoming negative indexes.
        const auto& glyph = font8x8[static_cast<std::uint8_t>(text[i])];
        const int left = x + 8 * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // Only the glyph's set bits are painted, so what lies behind the text stays.
                if (glyph[row] & (0x80 >> column))
                    pc::putPixel(vga, left + column, y + row, vga.colour);
            }
        }
    }
    pc::drawn(vga);
}

void ClearDevice() {
    pc::VgaScreen& vga = pc::screen();
    pc::requireGraphics();
    for (auto& plane : vga.planes) plane.fill(0);
    pc::drawn(vga);
}

void CloseGraph() {
    pc::VgaScreen& vga = pc::screen();
    // A second call does nothing, and the display is closed only after graphics were on.
    if (!vga.graphicsOn) return;
    vga.graphicsOn = false;
    installed->display->close();
}

// Needs no InitGraph, unlike the drawing calls: the screen is marked as changed, but tick shows
// nothing while graphicsOn is false.
void videoWrite(std::uint16_t offsetBytes, const std::uint8_t* bytes, std::uint16_t count) {
    pc::detail::writePlanes(pc::screen(), offsetBytes, bytes, count);
    pc::screenWritten();
}

void portOut(std::uint16_t port, std::uint8_t value) {
    pc::VgaScreen& vga = pc::screen();
    switch (port) {
        case pc::parallelPort::dataRegister:
            installed->parallel->writeData(value);
            break;
        case pc::parallelPort::controlRegister:
            installed->parallel->writeControl(value);
            break;
        case pc::sequencerIndexPort:
            vga.sequencerIndex = value;
            break;
        case pc::sequencerDataPort:
            // Takes two writes: the index port chooses the register, then the data port fills it.
            // Data for a register other than the map mask is dropped.
            if (vga.sequencerIndex == pc::mapMaskRegister) pc::detail::selectMapMask(vga, value);
            break;
        default:
            break;
    }
}

std::uint8_t portIn(std::uint16_t port) {
    pc::VgaScreen& vga = pc::screen();
    switch (port) {
        case pc::parallelPort::statusRegister:
            return installed->parallel->readStatus();
        case pc::sequencerIndexPort:
            return vga.sequencerIndex;
        case pc::sequencerDataPort:
            return vga.sequencerIndex == pc::mapMaskRegister ? vga.mapMask : 0xFF;
        default:
            // Ports without a case read as 0xFF, among them the parallel port's data and control
            // registers, which are only written.
            return 0xFF;
    }
}

void writeText(std::string_view text) {
    installed->console->write(text);
}

void writeLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    installed->console->write(line);
}

void writeChar(std::uint8_t character) {
    const char text[1] = {static_cast<char>(character)};
    installed->console->write(std::string_view(text, 1));
}

void clearConsole() {
    installed->console->clear();
}

std::string readLine() {
    pc::showBeforeWait();
    auto line = installed->keyboard->readLine();
    if (!line) pc::endOfInput();
    // A longer line is cut without an error.
    if (line->size() > pc::longestLine) line->resize(pc::longestLine);
    return *line;
}

std::uint8_t readFirstChar() {
    const std::string line = readLine();
    // An empty line counts as the Enter key, 13.
    return line.empty() ? 13 : static_cast<std::uint8_t>(line[0]);
}

// Reads the first word of a line and ignores what follows it; blank lines are read past, so word
// holds at least one character when word[0] is looked at.
std::int16_t readInteger() {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::string line;
    do {
        line = readLine();
    } while (std::all_of(line.begin(), line.end(), isBlank));
    const auto first = std::find_if_not(line.begin(), line.end(), isBlank);
    const std::string word(first, std::find_if(first, line.end(), isBlank));
    std::size_t digitsFrom = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (digitsFrom == word.size()) runtimeError(errorCode::badNumber, "readInteger");
    long value = 0;
    for (std::size_t i = digitsFrom; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') runtimeError(errorCode::badNumber, "readInteger");
        // The cap of 1048576 keeps long input from overflowing while staying out of range:
        // 99999999 stops at the cap and ends as outOfRange, and later characters are still checked
        // to be digits.
        value = std::min(value * 10 + (word[i] - '0'), 1L << 20);
    }
    if (word[0] == '-') value = -value;
    // Tested after the sign is applied, so -32768 passes and 32768 does not.
    if (value < -32768 || value > 32767) runtimeError(errorCode::outOfRange, "readInteger");
    return static_cast<std::int16_t>(value);
}

bool keyWaiting() {
    // A loop that only asks for keys still gets its pictures shown through this tick.
    pc::tick();
    const auto waiting = installed->keyboard->keyWaiting();
    if (!waiting) pc::endOfInput();
    return *waiting;
}

std::uint8_t waitKey() {
    pc::showBeforeWait();
    const auto key = installed->keyboard->waitKey();
    if (!key) pc::endOfInput();
    return *key;
}

std::uint8_t upperCase(std::uint8_t character) {
    return character >= 'a' && character <= 'z' ? static_cast<std::uint8_t>(character - 32)
                                                : character;
}

void waitMs(std::uint16_t ms) {
    // From 16 ms on, a changed picture is shown at once; a shorter wait leaves it to tick, which
    // may put it off.
    if (ms * 1000ull >= pc::showIntervalUs) {
        pc::showBeforeWait();
    } else {
        pc::tick();
    }
    if (ms == 0) return;  // a resting point alone: no deadline to read the clock for
    // In slices, so that a break asked in the window ends the wait at once; the deadline is fixed
    // before the first, so the slices add no drift.
    pc::Clock& clock = *installed->clock;
    const std::uint64_t startUs = clock.nowUs();
    const std::uint64_t deadlineUs = startUs + ms * 1000ull;
    for (std::uint64_t nowUs = startUs; nowUs < deadlineUs; nowUs = clock.nowUs()) {
        // A wait of 12 ms sleeps to 5, 10 and 12 ms after the start, if each sleep ends on time.
        clock.sleepUntilUs(std::min(deadlineUs, nowUs + pc::waitSliceUs));
        installed->display->pollBreak();
    }
}

void speakerOn(std::uint16_t toneHz) {
    installed->speaker->on(toneHz);
}
void speakerOff() {
    installed->speaker->off();
}

std::uint16_t randomBelow(std::uint16_t n) {
    std::uint32_t& seed = installed->state.randomSeed;
    // Wraps modulo 2^32 and advances even for n = 0, which returns before the division. From seed
    // 0 with n = 10, the first call gives 0 and the second 6, from 2056 in the upper half.
    seed = seed * 134775813u + 1u;
    if (n == 0) return 0;
    return static_cast<std::uint16_t>((seed >> 16) % n);
}

void runtimeError(int code, std::string_view place) {
    char number[8];
    // Pads to three digits, so 5 is reported as 005; the same code then becomes the stop status.
    std::snprintf(number, sizeof number, "%03d", code);
    std::string report = "Runtime error ";
    report += number;
    report += " at ";
    installed->console->write(report);
    installed->console->writeGlyphs(place);  // names as typed
    installed->console->write(".\n");
    pc::stopWith(code);
}
