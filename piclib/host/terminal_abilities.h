// What the terminal can draw and how big it is, asked of the terminal itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class PictureProtocol { sixel, kitty, symbols };

// The terminal's size in character cells and the size of one cell in pixels (0 where the
// terminal does not say).
struct TerminalGeometry {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;
    int cellHeight = 0;
    bool operator==(const TerminalGeometry&) const = default;
};

struct TerminalAbilities {
    PictureProtocol protocol = PictureProtocol::symbols;
    TerminalGeometry geometry;
};

// The questions asked in one go: the kitty graphics query, the text area in pixels, and the
// Primary Device Attributes last, which every terminal of the VT100 line answers, so that its
// answer says that all answers are in.
extern const std::string_view abilityQuestions;

// Keys typed while the terminal was asked: their bytes, and when each of them arrived, so that
// Escape and a letter typed apart stay two keys.
struct TypedBytes {
    std::string bytes;
    std::vector<std::uint64_t> arrivedUs;  // one for each byte
};

// What the answers read so far say. Bytes that are no answer (keys typed meanwhile) are kept.
class AbilityAnswers {
public:
    void feed(std::string_view bytes, std::uint64_t arrivedUs);
    void finish();  // no more answers come: what is left unfinished was typed
    bool complete() const { return sawAttributes_; }
    // The protocol the answers offer (sixel, else kitty's, else symbols), and the text area's
    // pixels spread over the cells.
    TerminalAbilities abilities(TerminalGeometry geometry) const;
    const TypedBytes& typed() const { return typed_; }

private:
    bool take(std::string_view answer);  // false where it is no answer
    void keepTyped(std::size_t from, std::size_t count);  // pending bytes that were typed

    TypedBytes pending_;
    TypedBytes typed_;
    bool sawAttributes_ = false;
    bool sixel_ = false;
    bool kitty_ = false;
    int areaWidth_ = 0;
    int areaHeight_ = 0;
};

// The terminal on standard output: its size from the kernel (TIOCGWINSZ), cell pixels where
// the kernel knows them.
TerminalGeometry kernelGeometry(int fd);

// Asks the terminal on outFd and reads its answers from inFd for at most timeoutMs; a terminal
// that does not answer gets the symbols. The terminal must already deliver bytes unechoed, one
// by one. What was typed meanwhile is handed back in typed, each byte stamped when it was read.
TerminalAbilities askTerminal(int inFd, int outFd, int timeoutMs, TypedBytes& typed);

}  // namespace pc
