// Typed bytes as PC keys: UTF-8, line ends and the escape sequences terminals send for keys.
#include "piclib/host/key_decoding.h"

#include <optional>

#include "piclib/codepage.h"

namespace pc {
namespace {

constexpr std::uint8_t escapeByte = 0x1B;
constexpr std::uint8_t deleteByte = 0x7F;  // what a terminal's Backspace key sends

// How many bytes a decoding step took; 0 means that it needs more bytes to decide.
using Taken = std::size_t;
constexpr Taken needMore = 0;
constexpr Taken notASequence = static_cast<Taken>(-1);

void pushExtended(std::vector<std::uint8_t>& keys, std::uint8_t code) {
    keys.push_back(0);
    keys.push_back(code);
}

// The key of a sequence's last letter, shared by CSI ("ESC [ A") and SS3 ("ESC O A") forms.
std::optional<std::uint8_t> scanCodeOfLetter(char letter) {
    switch (letter) {
        case 'A':
            return scanCode::up;
        case 'B':
            return scanCode::down;
        case 'C':
            return scanCode::right;
        case 'D':
            return scanCode::left;
        case 'H':
            return scanCode::home;
        case 'F':
            return scanCode::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return static_cast<std::uint8_t>(scanCode::f1 + (letter - 'P'));
        default:
            return std::nullopt;
    }
}

// The key of "ESC [ n ~", by the number n that VT-style terminals give it.
std::optional<std::uint8_t> scanCodeOfNumber(int number) {
    switch (number) {
        case 1:
        case 7:
            return scanCode::home;
        case 2:
            return scanCode::insert;
        case 3:
            return scanCode::del;
        case 4:
        case 8:
            return scanCode::end;
        case 5:
            return scanCode::pageUp;
        case 6:
            return scanCode::pageDown;
        default:
            break;
    }
    if (number >= 11 && number <= 15) return static_cast<std::uint8_t>(scanCode::f1 + number - 11);
    if (number >= 17 && number <= 21)
        return static_cast<std::uint8_t>(scanCode::f1 + 5 + number - 17);
    return std::nullopt;
}

// "ESC [" parameters final: parameters and intermediates, then one final byte. Keys the PC
// lacks (and modifiers, given as further parameters) are dropped or ignored.
Taken takeCsi(std::string_view rest, std::vector<std::uint8_t>& keys) {
    if (rest.size() < 3) return needMore;
    if (rest[2] == '[') {  // the Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E"
        if (rest.size() < 4) return needMore;
        if (rest[3] >= 'A' && rest[3] <= 'E') {
            pushExtended(keys, static_cast<std::uint8_t>(scanCode::f1 + (rest[3] - 'A')));
        }
        return 4;
    }
    int number = 0;
    bool firstParameter = true;
    for (std::size_t i = 2; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c >= '0' && c <= '9') {
            if (firstParameter && number < 100) number = number * 10 + (c - '0');
        } else if (c >= 0x30 && c <= 0x3F) {
            firstParameter = false;
        } else if (c >= 0x20 && c <= 0x2F) {
            continue;
        } else if (c >= 0x40 && c <= 0x7E) {
            const auto code = c == '~' ? scanCodeOfNumber(number) : scanCodeOfLetter(c);
            if (code) pushExtended(keys, *code);
            return i + 1;
        } else {
            return notASequence;
        }
    }
    return needMore;
}

// "ESC O" letter: the cursor keys in application mode, F1 to F4, and Enter on the keypad.
Taken takeSs3(std::string_view rest, std::vector<std::uint8_t>& keys) {
    if (rest.size() < 3) return needMore;
    if (rest[2] == 'M') keys.push_back(enterKey);
    if (const auto code = scanCodeOfLetter(rest[2])) pushExtended(keys, *code);
    return 3;
}

// A sequence for a key, or the Escape key itself: alone, or before another key (Alt with a key).
Taken takeEscape(std::string_view rest, bool final, std::vector<std::uint8_t>& keys) {
    Taken taken = needMore;
    if (rest.size() >= 2) {
        if (rest[1] == '[') {
            taken = takeCsi(rest, keys);
        } else if (rest[1] == 'O') {
            taken = takeSs3(rest, keys);
        } else {
            taken = notASequence;
        }
    }
    if (taken == needMore && !final) return needMore;
    if (taken == needMore || taken == notASequence) {
        keys.push_back(escapeKey);
        return 1;
    }
    return taken;
}

// One UTF-8 character as its code page 437 byte ('?' where the code page lacks it); bytes that
// are not UTF-8 are taken as code page 437 already.
Taken takeUtf8(std::string_view rest, bool final, std::vector<std::uint8_t>& keys) {
    const auto lead = static_cast<std::uint8_t>(rest[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    }
    bool valid = length > 0;
    std::size_t i = 1;
    for (; valid && i < length && i < rest.size(); ++i) {
        const auto next = static_cast<std::uint8_t>(rest[i]);
        valid = (next & 0xC0) == 0x80;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (valid && i < length && !final) return needMore;
    valid = valid && i == length;
    const char32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    valid = valid && codePoint >= smallest && codePoint <= 0x10FFFF &&
            !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (!valid) {
        keys.push_back(lead);
        return 1;
    }
    const int byte = cp437Of(codePoint);
    keys.push_back(byte < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(byte));
    return length;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<std::uint8_t>& keys) {
    pending_.append(bytes);
    decode(false, keys);
}

void KeyDecoder::finish(std::vector<std::uint8_t>& keys) {
    decode(true, keys);
}

void KeyDecoder::decode(bool final, std::vector<std::uint8_t>& keys) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(at);
        const auto byte = static_cast<std::uint8_t>(rest[0]);
        Taken taken = 1;
        if (byte == '\r') {
            if (rest.size() < 2 && !final) break;
            keys.push_back(enterKey);
            taken = rest.size() >= 2 && rest[1] == '\n' ? 2 : 1;
        } else if (byte == '\n') {
            keys.push_back(enterKey);
        } else if (fromTerminal_ && byte == deleteByte) {
            keys.push_back(backspaceKey);
        } else if (fromTerminal_ && byte == escapeByte) {
            taken = takeEscape(rest, final, keys);
        } else if (byte >= 0x80) {
            taken = takeUtf8(rest, final, keys);
        } else {
            keys.push_back(byte);
        }
        if (taken == needMore) break;
        at += taken;
    }
    pending_.erase(0, at);
}

}  // namespace pc
