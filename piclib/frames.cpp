// The planar frame display and the file-name status line.
#include "piclib/frames.h"

#include <cstring>

#include "piclib/detail/planar.h"
#include "piclib/machine.h"
#include "piclib/pc.h"
#include "piclib/vga.h"

namespace {

// The planes that a map mask enables, fixed for the whole of one frame.
struct EnabledPlanes {
    std::uint8_t* plane[pc::planeCount];
    int count = 0;
};

EnabledPlanes enabledPlanes(pc::VgaScreen& vga, std::uint8_t planeMask) {
    EnabledPlanes enabled;
    for (int k = 0; k < pc::planeCount; ++k) {
        if (planeMask & (1 << k)) enabled.plane[enabled.count++] = vga.planes[k].data();
    }
    return enabled;
}

// One frame row into the enabled planes; only an offset at the end of the window wraps.
void writeRow(pc::VgaScreen& vga, const EnabledPlanes& enabled, std::uint16_t offsetBytes,
              const std::uint8_t* row) {
    if (offsetBytes > 65536 - frameRowBytes) {
        pc::detail::writePlanes(vga, offsetBytes, row, frameRowBytes);
        return;
    }
    for (int i = 0; i < enabled.count; ++i) {
        std::memcpy(enabled.plane[i] + offsetBytes, row, frameRowBytes);
    }
}

}  // namespace

// Each row fills two scan lines: the even ones first, setting the map mask once per row, then
// the odd ones with the mask left as it is. The rows go straight into the planar model, since
// this runs for every picture of a live view or a film.
void showFrame(std::uint8_t planeMask, const std::uint8_t* frame, bool halfFrame,
               std::uint16_t xByte) {
    pc::VgaScreen& vga = pc::screen();
    const EnabledPlanes enabled = enabledPlanes(vga, planeMask);
    const int rows = halfFrame ? halfFrameRows : 240;
    const int top = halfFrame ? halfFrameRows - 1 : fullFrameRows - 1;
    for (int k = 0; k < rows; ++k) {
        pc::detail::selectMapMask(vga, planeMask);
        writeRow(vga, enabled, static_cast<std::uint16_t>(160 * k + xByte),
                 frame + (top - k) * frameRowBytes);
    }
    for (int k = 0; k < rows; ++k) {
        writeRow(vga, enabled, static_cast<std::uint16_t>(160 * k + 80 + xByte),
                 frame + (top - k) * frameRowBytes);
    }
    pc::screenWritten();
}

namespace {

constexpr int statusLeft = 230;
constexpr int statusRight = 350;
constexpr int glyphWidth = 8;

}  // namespace

void showStatus(std::string text) {
    SetColor(0);
    for (int y = 270; y <= 278; ++y) {
        Line(statusLeft, y, statusRight, y);
    }
    SetColor(15);
    OutTextXY(statusLeft, 270, text);
}

bool statusErasesWhole(std::string_view text) {
    return statusLeft + glyphWidth * static_cast<long>(text.size()) <= statusRight + 1;
}
