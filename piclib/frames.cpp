// The planar frame display and the file-name status line.
#include "piclib/frames.h"

#include "piclib/detail/planar.h"
#include "piclib/machine.h"
#include "piclib/pc.h"
#include "piclib/vga.h"

// Each row fills two scan lines: the even ones first, setting the map mask once per row, then
// the odd ones with the mask left as it is. The rows go straight into the planar model, one
// copy per enabled plane, since this runs for every picture of a live view or a film.
void showFrame(std::uint8_t planeMask, const std::uint8_t* frame, bool halfFrame,
               std::uint16_t xByte) {
    pc::VgaScreen& vga = pc::screen();
    const int rows = halfFrame ? halfFrameRows : 240;
    const int top = halfFrame ? halfFrameRows - 1 : fullFrameRows - 1;
    for (int k = 0; k < rows; ++k) {
        pc::detail::selectMapMask(vga, planeMask);
        pc::detail::writeRow(vga, static_cast<std::uint16_t>(160 * k + xByte),
                             frame + (top - k) * frameRowBytes);
    }
    for (int k = 0; k < rows; ++k) {
        pc::detail::writeRow(vga, static_cast<std::uint16_t>(160 * k + 80 + xByte),
                             frame + (top - k) * frameRowBytes);
    }
    pc::screenWritten();
}

void showStatus(std::string text) {
    SetColor(0);
    for (int y = 270; y <= 278; ++y) {
        Line(230, y, 350, y);
    }
    SetColor(15);
    OutTextXY(230, 270, text);
}
