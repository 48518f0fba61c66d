// The sensor port protocol: preset, read-out and the capture of one picture.
#include "capture/sensor.h"

#include "capture/seam.h"
#include "piclib/parallel_port.h"
#include "piclib/pc.h"

namespace {

using namespace pc::parallelPort;

// The strobe patterns: which byte the sensor latches, and whether the cell is preset or read.
constexpr std::uint8_t presetColumnLatch = controlLine::strobe | controlLine::autoFeed;  // 0x03
constexpr std::uint8_t presetRowLatch =
    controlLine::strobe | controlLine::autoFeed | controlLine::selectIn;  // 0x0B
constexpr std::uint8_t readColumnLatch = 0x00;                            // no bit set
constexpr std::uint8_t readRowLatch = controlLine::selectIn;              // 0x08
constexpr std::uint8_t cellDone = controlLine::init;                      // 0x04, after every cell

// The cell's bit comes back on the Paper Out line, not inverted.
constexpr std::uint8_t pixelLine = statusLine::paperOut;

// Pixel 0 of a row is the highest column address; the columns run downwards.
constexpr int firstColumn = 0xBF;
constexpr int lastColumn = 0x40;
constexpr int fullFirstRow = 0x00;
constexpr int fullLastRow = 0xFF;
constexpr int halfFirstRow = 0x40;
constexpr int halfLastRow = 0xBF;

// The read-out addresses follow how the cells really lie: within each aligned group of eight
// columns the upper four run backwards, and within each group of four rows the lower two are
// swapped. The preset goes out unmapped, and both maps only permute within their groups.
constexpr std::uint8_t columnGroupMask = 0x07;
constexpr std::uint8_t columnLowBitsSent[8] = {0, 1, 2, 3, 7, 6, 5, 4};
constexpr std::uint8_t rowGroupMask = 0x03;
constexpr std::uint8_t rowLowBitsSent[4] = {1, 0, 2, 3};

constexpr std::uint8_t sentColumn(int column) {
    return static_cast<std::uint8_t>((column & ~columnGroupMask) |
                                     columnLowBitsSent[column & columnGroupMask]);
}

constexpr std::uint8_t sentRow(int row) {
    return static_cast<std::uint8_t>((row & ~rowGroupMask) | rowLowBitsSent[row & rowGroupMask]);
}

constexpr int firstRow(bool halfFrame) {
    return halfFrame ? halfFirstRow : fullFirstRow;
}
constexpr int lastRow(bool halfFrame) {
    return halfFrame ? halfLastRow : fullLastRow;
}

}  // namespace

void presetSensor(bool halfFrame) {
    const int last = lastRow(halfFrame);
    for (int row = firstRow(halfFrame); row <= last; ++row) {
        const auto rowByte = static_cast<std::uint8_t>(row);
        for (int column = firstColumn; column >= lastColumn; --column) {
            portOut(dataRegister, static_cast<std::uint8_t>(column));
            portOut(controlRegister, presetColumnLatch);
            portOut(dataRegister, rowByte);
            portOut(controlRegister, presetRowLatch);
            portOut(controlRegister, cellDone);
        }
    }
}

// Eight cells in scan order make one frame byte, the first of them in bit 7; a row of 128
// cells is exactly 16 bytes, so the eight shifts always replace the whole accumulator.
void readSensor(std::uint8_t* frame, bool halfFrame) {
    std::uint8_t bits = 0;
    int bitsLeft = 8;
    const int last = lastRow(halfFrame);
    for (int row = firstRow(halfFrame); row <= last; ++row) {
        const std::uint8_t rowByte = sentRow(row);
        for (int column = firstColumn; column >= lastColumn; --column) {
            portOut(dataRegister, sentColumn(column));
            portOut(controlRegister, readColumnLatch);
            portOut(dataRegister, rowByte);
            portOut(controlRegister, readRowLatch);
            const std::uint8_t status = portIn(statusRegister);
            portOut(controlRegister, cellDone);
            bits = static_cast<std::uint8_t>((bits << 1) | ((status & pixelLine) != 0 ? 1 : 0));
            if (--bitsLeft == 0) {
                *frame++ = bits;
                bitsLeft = 8;
            }
        }
    }
}

void takePicture(std::uint8_t* frame, std::uint16_t exposureMs, bool halfFrame) {
    presetSensor(halfFrame);
    waitMs(exposureMs);
    readSensor(frame, halfFrame);
    trimSeamEdges(frame, halfFrame);
    fillSeamGap(frame, halfFrame);
}
