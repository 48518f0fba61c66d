// Typed bytes from standard input as the PC's keys: code page 437, an extended key as 0 + scan
// code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// PC scan codes of the extended keys, as they follow the 0 byte.
namespace scanCode {
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
constexpr std::uint8_t functionKey(int n) {  // Fn, n from 1 to 10
    return static_cast<std::uint8_t>(f1 + n - 1);
}
}  // namespace scanCode

// The scan codes that the keys of the terminal and the window give after the 0: F1 to F10 and
// the cursor block. Behind any other byte a 0 is the NUL character.
constexpr bool isExtendedScanCode(std::uint8_t code) {
    constexpr std::uint8_t cursorBlock[] = {
        scanCode::home, scanCode::up,   scanCode::pageUp,   scanCode::left,   scanCode::right,
        scanCode::end,  scanCode::down, scanCode::pageDown, scanCode::insert, scanCode::del};
    if (code >= scanCode::functionKey(1) && code <= scanCode::functionKey(10)) return true;
    for (const std::uint8_t key : cursorBlock) {
        if (code == key) return true;
    }
    return false;
}

inline constexpr std::uint8_t enterKey = 13;
inline constexpr std::uint8_t backspaceKey = 8;
inline constexpr std::uint8_t escapeKey = 27;
inline constexpr std::uint8_t tabKey = 9;

// One row of a table of keys: what a terminal or the window reports, and the PC key it is.
template <typename Reported>
struct KeyRow {
    Reported reported;
    std::uint8_t key;
};

template <typename Reported, std::size_t rows>
constexpr std::optional<std::uint8_t> keyOf(const KeyRow<Reported> (&table)[rows],
                                            Reported reported) {
    for (const KeyRow<Reported>& row : table) {
        if (row.reported == reported) return row.key;
    }
    return std::nullopt;
}

// Alt with A or O, with or without Shift, gives the capital umlaut Ä or Ö, so that the camera
// program's keys for its automatic mode can be typed on any keyboard layout.
std::optional<std::uint8_t> keyOfAltLetter(char letter);

// The window's Alt+A and Alt+O. A key press comes first, then the text that the layout makes of
// it, if any. Where that text is only the letter, the press gives the umlaut in its place; where
// the layout makes a character of its own of it, that character is taken as it is.
class AltUmlauts {
public:
    // A letter key pressed with Alt, by the letter it has on the layout.
    void pressed(char letter);
    // The text that follows: true where it was taken here, false where it is for the decoder.
    bool tookText(std::string_view utf8, std::vector<std::uint8_t>& keys);
    // Another key, or the end of the events at hand: an umlaut still waiting for its text is given.
    void settle(std::vector<std::uint8_t>& keys);

private:
    std::optional<std::uint8_t> waiting_;
};

// Decodes UTF-8 to code page 437 and every line end ("\r\n", "\n", "\r") to Enter. From a
// terminal it also decodes the escape sequences of the cursor and function keys, Alt+A and
// Alt+O (Escape followed by the letter), and the terminal's Backspace (DEL). Other bytes, and bytes
// that are not UTF-8, pass as they are.
//
// A terminal writes the bytes of one key in one go, and nobody types two keys within a few
// milliseconds; so where the arrival of the bytes is known, only bytes that came that close
// after the first of them make one key. Escape and a letter typed apart stay two keys, and a
// sequence that does not complete in that time is its bytes, as typed.
class KeyDecoder {
public:
    explicit KeyDecoder(bool fromTerminal) : fromTerminal_(fromTerminal) {}

    // The time within which the bytes of one key arrive.
    static constexpr std::uint64_t oneKeyUs = 10'000;

    // Bytes whose arrival is not known (a pipe, a file, the window's text): an unfinished
    // sequence waits for more bytes.
    void feed(std::string_view bytes, std::vector<std::uint8_t>& keys);
    // No more bytes are coming soon: a lone Escape is the Escape key, a cut sequence its bytes.
    void finish(std::vector<std::uint8_t>& keys);

    // Keys typed on a terminal one by one: bytes that arrived together at arrivedUs.
    void feed(std::string_view bytes, std::uint64_t arrivedUs, std::vector<std::uint8_t>& keys);
    // It is nowUs: a sequence that no byte can join any more is decided.
    void settle(std::uint64_t nowUs, std::vector<std::uint8_t>& keys);
    // When the unfinished sequence is decided if nothing joins it; only while unfinished().
    std::uint64_t decidedAtUs() const { return arrivals_.front() + oneKeyUs; }

    // A line typed with the terminal's line editing, which keeps no times: Escape and a letter
    // stay two keys there, while the sequences of the cursor and function keys are keys.
    void feedLine(std::string_view bytes, std::vector<std::uint8_t>& keys);

    bool unfinished() const { return !pending_.empty(); }

private:
    struct Look {
        bool final;           // no more bytes come
        std::uint64_t nowUs;  // for timed bytes
        bool altLetters;      // Escape and a letter may be Alt with it
    };
    void decode(const Look& look, std::vector<std::uint8_t>& keys);
    std::size_t joinedBytes(std::size_t at) const;

    bool fromTerminal_;
    std::string pending_;
    std::vector<std::uint64_t> arrivals_;  // of each pending byte, where it is known
};

}  // namespace pc
