// The planar frame display and the file-name status line.
#include "piclib/frames.h"

#include "piclib/pc.h"
#include "piclib/vga.h"

void showFrame(std::uint8_t planeMask, const std::uint8_t* frame, bool halfFrame,
               std::uint16_t xByte) {
    const int rows = halfFrame ? halfFrameRows : 240;
    const int top = halfFrame ? halfFrameRows - 1 : fullFrameRows - 1;
    // Each row fills two scan lines: the even ones first, setting the mask once per row, then
    // the odd ones with the mask left as it is.
    for (int k = 0; k < rows; ++k) {
        portOut(pc::sequencerIndexPort, pc::mapMaskRegister);
        portOut(pc::sequencerDataPort, planeMask);
        videoWrite(static_cast<std::uint16_t>(160 * k + xByte), frame + (top - k) * frameRowBytes,
                   frameRowBytes);
    }
    for (int k = 0; k < rows; ++k) {
        videoWrite(static_cast<std::uint16_t>(160 * k + 80 + xByte),
                   frame + (top - k) * frameRowBytes, frameRowBytes);
    }
}

void showStatus(std::string text) {
    SetColor(0);
    for (int y = 270; y <= 278; ++y) {
        Line(230, y, 350, y);
    }
    SetColor(15);
    OutTextXY(230, 270, text);
}
