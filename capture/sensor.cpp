// The sensor port protocol: preset, read-out and the capture of one picture.
#include "capture/sensor.h"

#include "capture/seam.h"
#include "piclib/pc.h"

namespace {

// The sensor hangs on the parallel port at 0x278: data at the base, status and control above.
constexpr std::uint16_t dataPort = 0x278;
constexpr std::uint16_t statusPort = 0x279;
constexpr std::uint16_t controlPort = 0x27A;

// Control lines of the port, by the standard's names.
constexpr std::uint8_t strobe = 0x01;
constexpr std::uint8_t autoFeed = 0x02;
constexpr std::uint8_t init = 0x04;
constexpr std::uint8_t selectIn = 0x08;

// The strobe patterns: which byte the sensor latches, and whether the cell is preset or read.
constexpr std::uint8_t presetColumnLatch = strobe | autoFeed;          // 0x03
constexpr std::uint8_t presetRowLatch = strobe | autoFeed | selectIn;  // 0x0B
constexpr std::uint8_t readColumnLatch = 0x00;                         // no line raised
constexpr std::uint8_t readRowLatch = selectIn;                        // 0x08
constexpr std::uint8_t cellDone = init;                                // 0x04, after every cell

// The cell's bit comes back on the Paper Out line, not inverted.
constexpr int pixelBitShift = 5;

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
            portOut(dataPort, static_cast<std::uint8_t>(column));
            portOut(controlPort, presetColumnLatch);
            portOut(dataPort, rowByte);
            portOut(controlPort, presetRowLatch);
            portOut(controlPort, cellDone);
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
            portOut(dataPort, sentColumn(column));
            portOut(controlPort, readColumnLatch);
            portOut(dataPort, rowByte);
            portOut(controlPort, readRowLatch);
            const std::uint8_t status = portIn(statusPort);
            portOut(controlPort, cellDone);
            bits = static_cast<std::uint8_t>((bits << 1) | ((status >> pixelBitShift) & 1));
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
