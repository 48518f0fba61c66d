// Typed bytes as PC keys: UTF-8, line ends and the escape sequences terminals send for keys.
#include "piclib/host/key_decoding.h"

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

using scanCode::functionKey;

// The key of a sequence's last letter, shared by CSI ("ESC [ A") and SS3 ("ESC O A") forms.
constexpr KeyRow<char> letterKeys[] = {
    {'A', scanCode::up},   {'B', scanCode::down}, {'C', scanCode::right}, {'D', scanCode::left},
    {'H', scanCode::home}, {'F', scanCode::end},  {'P', functionKey(1)},  {'Q', functionKey(2)},
    {'R', functionKey(3)}, {'S', functionKey(4)},
};

// The key of "ESC [ n ~", by the number n that VT-style terminals give it.
constexpr KeyRow<int> numberKeys[] = {
    {1, scanCode::home},   {2, scanCode::insert},   {3, scanCode::del},   {4, scanCode::end},
    {5, scanCode::pageUp}, {6, scanCode::pageDown}, {7, scanCode::home},  {8, scanCode::end},
    {11, functionKey(1)},  {12, functionKey(2)},    {13, functionKey(3)}, {14, functionKey(4)},
    {15, functionKey(5)},  {17, functionKey(6)},    {18, functionKey(7)}, {19, functionKey(8)},
    {20, functionKey(9)},  {21, functionKey(10)},
};

// "ESC [" parameters final: parameters and intermediates, then one final byte. Keys the PC
// lacks (and modifiers, given as further parameters) are dropped or ignored.
Taken takeCsi(std::string_view rest, std::vector<std::uint8_t>& keys) {
    if (rest.size() < 3) return needMore;
    if (rest[2] == '[') {  // the Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E"
        if (rest.size() < 4) return needMore;
        if (rest[3] >= 'A' && rest[3] <= 'E') {
            pushExtended(keys, functionKey(1 + (rest[3] - 'A')));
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
            const auto code = c == '~' ? keyOf(numberKeys, number) : keyOf(letterKeys, c);
            if (code) pushExtended(keys, *code);
            return i + 1;
        } else {
            return notASequence;
        }
    }
    return needMore;
}

// "ESC O" final: the cursor keys in application mode, F1 to F4, and Enter on the keypad. A final
// that names no key of the PC (the keypad's digits, say) is dropped.
Taken takeSs3(std::string_view rest, std::vector<std::uint8_t>& keys) {
    if (rest.size() < 3) return needMore;
    if (rest[2] < 0x40 || rest[2] > 0x7E) return notASequence;
    if (rest[2] == 'M') keys.push_back(enterKey);
    if (const auto code = keyOf(letterKeys, rest[2])) pushExtended(keys, *code);
    return 3;
}

// A sequence for a key, Alt with a letter (Escape, then the letter), or the Escape key itself:
// alone, or before another key. "ESC O" that no final follows is Alt+Shift+O.
Taken takeEscape(std::string_view rest, bool final, bool altLetters,
                 std::vector<std::uint8_t>& keys) {
    Taken taken = needMore;
    if (rest.size() >= 2) {
        taken = notASequence;
        if (rest[1] == '[') taken = takeCsi(rest, keys);
        if (rest[1] == 'O') taken = takeSs3(rest, keys);
    }
    if (taken == needMore && !final) return needMore;
    if (taken != needMore && taken != notASequence) return taken;
    if (const auto umlaut =
            rest.size() >= 2 && altLetters ? keyOfAltLetter(rest[1]) : std::nullopt) {
        keys.push_back(*umlaut);
        return 2;
    }
    keys.push_back(escapeKey);
    return 1;
}

// One UTF-8 character as its code page 437 byte ('?' where the code page lacks it); bytes that
// are not UTF-8 are taken as code page 437 already, one by one.
Taken takeUtf8(std::string_view rest, bool final, std::vector<std::uint8_t>& keys) {
    const Utf8Step step = decodeUtf8(rest);
    if (step.kind == Utf8Step::Kind::needsMore && !final) return needMore;
    if (step.kind != Utf8Step::Kind::character) {
        keys.push_back(static_cast<std::uint8_t>(rest[0]));
        return 1;
    }
    const int byte = cp437Of(step.codePoint);
    keys.push_back(byte < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(byte));
    return step.length;
}

constexpr std::uint8_t capitalAUmlaut = 0x8E;  // Ä in code page 437
constexpr std::uint8_t capitalOUmlaut = 0x99;  // Ö

constexpr KeyRow<char> altLetterKeys[] = {
    {'a', capitalAUmlaut},
    {'A', capitalAUmlaut},
    {'o', capitalOUmlaut},
    {'O', capitalOUmlaut},
};

}  // namespace

std::optional<std::uint8_t> keyOfAltLetter(char letter) {
    return keyOf(altLetterKeys, letter);
}

void AltUmlauts::pressed(char letter) {
    waiting_ = keyOfAltLetter(letter);
}

bool AltUmlauts::tookText(std::string_view utf8, std::vector<std::uint8_t>& keys) {
    if (!waiting_) return false;
    const bool onlyTheLetter = utf8.size() == 1 && keyOfAltLetter(utf8[0]) == waiting_;
    if (onlyTheLetter) keys.push_back(*waiting_);
    waiting_.reset();
    return onlyTheLetter;
}

void AltUmlauts::settle(std::vector<std::uint8_t>& keys) {
    if (waiting_) keys.push_back(*waiting_);
    waiting_.reset();
}

void KeyDecoder::feed(std::string_view bytes, std::vector<std::uint8_t>& keys) {
    pending_.append(bytes);
    decode({false, 0, true}, keys);
}

void KeyDecoder::finish(std::vector<std::uint8_t>& keys) {
    decode({true, 0, true}, keys);
}

void KeyDecoder::feed(std::string_view bytes, std::uint64_t arrivedUs,
                      std::vector<std::uint8_t>& keys) {
    pending_.append(bytes);
    arrivals_.insert(arrivals_.end(), bytes.size(), arrivedUs);
    decode({false, arrivedUs, true}, keys);
}

void KeyDecoder::settle(std::uint64_t nowUs, std::vector<std::uint8_t>& keys) {
    decode({false, nowUs, true}, keys);
}

void KeyDecoder::feedLine(std::string_view bytes, std::vector<std::uint8_t>& keys) {
    finish(keys);
    pending_ = bytes;
    decode({true, 0, false}, keys);
}

// The pending bytes from at on that arrived soon enough after it to belong to its key.
std::size_t KeyDecoder::joinedBytes(std::size_t at) const {
    std::size_t end = at;
    while (end < arrivals_.size() && arrivals_[end] < arrivals_[at] + oneKeyUs) ++end;
    return end - at;
}

void KeyDecoder::decode(const Look& look, std::vector<std::uint8_t>& keys) {
    const bool timed = !arrivals_.empty();
    std::size_t at = 0;
    while (at < pending_.size()) {
        std::string_view rest = std::string_view(pending_).substr(at);
        bool final = look.final;
        if (timed) {
            const std::size_t joined = joinedBytes(at);
            final = final || joined < rest.size() || look.nowUs >= arrivals_[at] + oneKeyUs;
            rest = rest.substr(0, joined);
        }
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
            taken = takeEscape(rest, final, look.altLetters, keys);
        } else if (byte >= 0x80) {
            taken = takeUtf8(rest, final, keys);
        } else {
            keys.push_back(byte);
        }
        if (taken == needMore) break;
        at += taken;
    }
    pending_.erase(0, at);
    if (timed)
        arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace pc
