// The PC services the programs run on: graphics, console, keyboard, timing, speaker, ports, stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Graphics (the BGI subset with its EGA/VGA driver): 640x480, 16 colours, 8x8 font, code page 437.
void InitGraph();
void SetColor(int colour);
void Line(int x1, int y1, int x2, int y2);
void OutTextXY(int x, int y, std::string_view text);
void ClearDevice();
void CloseGraph();

// Video memory at segment 0xA000: a byte goes into every plane enabled by the map mask.
void videoWrite(std::uint16_t offsetBytes, const std::uint8_t* bytes, std::uint16_t count);

// The window's resting points. The frame display writes the planes itself and says so with
// screenWritten, as a video memory write does. Neither is a resting point: the window takes the
// planes only before a wait, at a look for a key, and at the end of a frame's display.
namespace pc {
void screenWritten();
// A frame's display is finished: the window may take the planes now, at most about 60 times a
// second.
void frameDisplayed();
// Whether the window would take the planes at the next resting point: a display that will be
// drawn over before the window can see it may be left out, as long as the planes at that point
// are the same as if it had been drawn.
bool windowTakesNextPicture();
}  // namespace pc

// I/O ports: 0x3C4/0x3C5 reach the VGA sequencer, the parallel port's three registers (from 0x278
// unless the build sets another base) the device on it.
void portOut(std::uint16_t port, std::uint8_t value);
std::uint8_t portIn(std::uint16_t port);

// Text console; all texts are code page 437.
namespace pc {
inline constexpr std::size_t longestLine = 255;  // as DOS reads a line: no more is kept
}  // namespace pc
void writeText(std::string_view text);
void writeLine(std::string_view text = {});
void writeChar(std::uint8_t character);
void clearConsole();
std::string readLine();        // the line up to Enter, at most pc::longestLine characters
std::uint8_t readFirstChar();  // first character of a line, 13 when the line is empty
std::int16_t readInteger();    // first word of the first non-blank line; 106 or 201 when bad

// Keyboard: one queue of code page 437 bytes; an extended key is 0 followed by its scan code.
bool keyWaiting();
std::uint8_t waitKey();
std::uint8_t upperCase(std::uint8_t character);

// Timing, sound and chance.
void waitMs(std::uint16_t ms);
void speakerOn(std::uint16_t toneHz);
void speakerOff();
std::uint16_t randomBelow(std::uint16_t n);

// Run-time error codes of the checked operations.
namespace errorCode {
inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int tooManyOpenFiles = 4;
inline constexpr int accessDenied = 5;
inline constexpr int shortRead = 100;
inline constexpr int shortWrite = 101;
inline constexpr int badNumber = 106;
inline constexpr int outOfRange = 201;
}  // namespace errorCode

// "Runtime error NNN at <place>." on the console, then the program ends with the code as status.
[[noreturn]] void runtimeError(int code, std::string_view place);
