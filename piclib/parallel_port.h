// The parallel port that holds the camera: where its registers lie and what their bits mean on
// the wire.
#pragma once

#include <cstdint>

namespace pc::parallelPort {

// The I/O base at which the programs address the port, a build setting (0x278 unless a builder
// chooses another). The host takes the port at this base unless the user names another one at
// run time; the programs' own addresses stay these whatever port stands behind them.
inline constexpr std::uint16_t base = BITCAM_PORT_BASE;
static_assert(base % 4 == 0, "a parallel port's base is aligned to its four addresses");

// The three registers of a standard port. Values go to and come from them raw: the inversions
// below happen in the port's hardware, between the register and the connector.
inline constexpr std::uint16_t dataRegister = base;         // D0 to D7 on pins 2 to 9, written
inline constexpr std::uint16_t statusRegister = base + 1;   // five input lines, read
inline constexpr std::uint16_t controlRegister = base + 2;  // four output lines, written

// Control bits. Strobe, Auto Feed and Select In are active low on the connector and inverted by
// the port, so a set bit drives the line active (low); Init follows its bit, so a set bit holds
// the line high.
namespace controlLine {
inline constexpr std::uint8_t strobe = 0x01;    // pin 1, inverted
inline constexpr std::uint8_t autoFeed = 0x02;  // pin 14, inverted
inline constexpr std::uint8_t init = 0x04;      // pin 16, as written
inline constexpr std::uint8_t selectIn = 0x08;  // pin 17, inverted
}  // namespace controlLine

// Status bits, as the lines stand on the connector except Busy, which the port inverts. Bits 0
// to 2 belong to no line.
namespace statusLine {
inline constexpr std::uint8_t error = 0x08;        // pin 15
inline constexpr std::uint8_t select = 0x10;       // pin 13
inline constexpr std::uint8_t paperOut = 0x20;     // pin 12
inline constexpr std::uint8_t acknowledge = 0x40;  // pin 10
inline constexpr std::uint8_t busy = 0x80;         // pin 11, inverted
}  // namespace statusLine

}  // namespace pc::parallelPort
