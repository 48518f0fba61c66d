// Code page 437 to Unicode and back, and the UTF-8 conversions built on it.
#include "piclib/codepage.h"

#include <algorithm>
#include <array>

namespace {

// The upper half of the code page; the lower half is ASCII with its control codes, so that
// line ends and tabs reach a terminal as such.
// clang-format off
constexpr std::array<char32_t, 128> upperHalf = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// What the screen shows for the control bytes 1 to 31; text with these symbols converts to
// the byte too.
constexpr std::array<char32_t, 31> controlSymbols = {
    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼', U'►',
    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
constexpr char32_t houseSymbol = U'⌂';  // shown for byte 0x7F
constexpr char unknownCharacter = '?';

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

char32_t unicodeOf(std::uint8_t cp437Byte) {
    return cp437Byte < 0x80 ? cp437Byte : upperHalf[cp437Byte - 0x80];
}

int cp437Of(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<int>(codePoint);
    }
    if (codePoint == houseSymbol) {
        return 0x7F;
    }
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == codePoint) {
            return static_cast<int>(0x80 + i);
        }
    }
    for (std::size_t i = 0; i < controlSymbols.size(); ++i) {
        if (controlSymbols[i] == codePoint) {
            return static_cast<int>(1 + i);
        }
    }
    return -1;
}

Utf8Step decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Utf8Step::Kind::character, lead, 1};
    // Per lead byte: the sequence length and the range of the second byte that keeps the
    // sequence shortest-form, outside the surrogates and below U+110000.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Utf8Step::Kind::malformed, 0, 1};
    }
    char32_t codePoint = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Utf8Step::Kind::needsMore, 0, i};
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool fits = i == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        if (!fits) return {Utf8Step::Kind::malformed, 0, i};
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    return {Utf8Step::Kind::character, codePoint, length};
}

// A sequence cut off by the end of the text is as broken as any other.
std::string cp437(std::string_view utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    while (!utf8Text.empty()) {
        const Utf8Step step = decodeUtf8(utf8Text);
        const int byte = step.kind == Utf8Step::Kind::character ? cp437Of(step.codePoint) : -1;
        out.push_back(byte < 0 ? unknownCharacter : static_cast<char>(byte));
        utf8Text.remove_prefix(step.length);
    }
    return out;
}

std::string utf8(std::string_view cp437Text) {
    // The ASCII half of the code page is ASCII: a file name is mostly nothing else.
    if (std::all_of(cp437Text.begin(), cp437Text.end(),
                    [](char c) { return static_cast<std::uint8_t>(c) < 0x80; })) {
        return std::string(cp437Text);
    }
    std::string out;
    out.reserve(cp437Text.size());
    for (const char c : cp437Text) {
        appendUtf8(out, unicodeOf(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::string withControlGlyphs(std::string_view utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    for (const char c : utf8Text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            out += ' ';
        } else if (byte < 0x20) {
            appendUtf8(out, controlSymbols[byte - 1]);
        } else if (byte == 0x7F) {
            appendUtf8(out, houseSymbol);
        } else {
            out += c;  // UTF-8 sequences hold no bytes below 0x80
        }
    }
    return out;
}
