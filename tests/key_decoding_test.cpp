// Typed bytes from a terminal or a pipe become the PC's keys.
#include "piclib/host/key_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::uint8_t>;

// Feeds all bytes in one piece and without times. With inputEnds false, finish() is left out, so
// the result holds only what the decoder gave out by itself and a start still held back is missing
// from it.
Keys decode(bool fromTerminal, std::string_view bytes, bool inputEnds) {
    pc::KeyDecoder decoder(fromTerminal);
    Keys keys;
    decoder.feed(bytes, keys);
    // finish() gives out what is still held: for a piped "\xc3" the result is {} without it and
    // {0xc3} with it.
    if (inputEnds) decoder.finish(keys);
    return keys;
}

// Several cases feed the same bytes with only one flag changed. "\x1b[A" is cursor up from a
// terminal but three raw bytes from a pipe, and "\x1bO" gives 153 at the end of input but nothing
// before it.
TEST(KeyDecoding, TerminalAndPipeBytesAsKeys) {
    struct Case {
        const char* what;
        bool fromTerminal;
        std::string bytes;
        bool inputEnds;
        // An extended key takes two entries, a 0 and then its scan code, so cursor up is {0, 72}.
        Keys keys;
    };
    using namespace std::string_literals;
    // A literal is split after \x1b where a hex digit follows, because "\x1ba" would be read as
    // one longer hex escape. The s suffix on "\0H" keeps the length, as a plain literal would end
    // at the NUL and give an empty string.
    const std::vector<Case> cases = {
        {"cursor up", true, "\x1b[A", true, {0, 72}},
        {"F1", true, "\x1bOP", true, {0, 59}},
        {"F10", true, "\x1b[21~", true, {0, 68}},
        {"ctrl+right", true, "\x1b[1;5C", true, {0, 77}},
        {"linux console F5", true, "\x1b[[E", true, {0, 63}},
        {"delete then a letter", true, "\x1b[3~x", true, {0, 83, 'x'}},
        {"lone escape", true, "\x1b", true, {27}},
        {"escape then a letter",
         true,
         "\x1b"
         "x",
         true,
         {27, 'x'}},
        {"alt+a, alt+shift+a, alt+o",
         true,
         "\x1b"
         "a\x1b"
         "A\x1bo",
         true,
         {142, 142, 153}},
        {"alt+shift+o: escape and O with nothing after", true, "\x1bO", true, {153}},
        {"escape and O wait for a cursor key", true, "\x1bO", false, {}},
        {"alt+shift+o is no cursor key's start after all", true, "\x1bOA\x1bO", true, {0, 72, 153}},
        {"piped escape and a stay apart",
         false,
         "\x1b"
         "a",
         true,
         {27, 'a'}},
        {"cut sequence at the end", true, "\x1b[", true, {27, '['}},
        {"cut sequence waits", true, "\x1b[", false, {}},
        {"terminal backspace", true, "\x7f", true, {8}},
        {"piped DEL stays", false, "\x7f", true, {0x7f}},
        {"piped escape sequence stays raw", false, "\x1b[A", true, {27, '[', 'A'}},
        {"every line end is Enter", false, "a\r\nb\nc\rd", true, {'a', 13, 'b', 13, 'c', 13, 'd'}},
        {"a carriage return waits for its line feed", false, "a\r", false, {'a'}},
        {"umlauts", false, "\xc3\x84\xc3\x96\xc3\xa4", true, {142, 153, 132}},
        {"a character the code page lacks", false, "\xe2\x82\xac", true, {'?'}},
        {"bytes that are no UTF-8 pass", false, "\x8e\x99", true, {0x8e, 0x99}},
        {"a cut UTF-8 sequence waits", false, "\xc3", false, {}},
        {"a cut UTF-8 sequence at the end passes", false, "\xc3", true, {0xc3}},
        {"a start that no byte can finish does not wait", false, "\xe0\x80", false, {0xe0, 0x80}},
        {"overlong form passes as bytes", false, "\xc0\x80", true, {0xc0, 0x80}},
        {"surrogate passes as bytes", false, "\xed\xa0\x80", true, {0xed, 0xa0, 0x80}},
        {"an extended key from a script", false, "\0H"s, true, {0, 'H'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.fromTerminal, c.bytes, c.inputEnds), c.keys) << c.what;
    }
}

// Neither decoder is finished here, so the keys must come out as soon as the last byte of the
// sequence is fed.
TEST(KeyDecoding, ASequenceSplitAcrossReadsIsOneKey) {
    pc::KeyDecoder decoder(true);
    Keys keys;
    decoder.feed("\x1b[", keys);
    EXPECT_TRUE(decoder.unfinished());
    decoder.feed("B", keys);
    EXPECT_EQ(keys, (Keys{0, 80}));

    // The two bytes of one UTF-8 character come in separate feeds. 0xc3 is held and 0x84 completes
    // it, which gives the single key 142 and not two raw bytes.
    pc::KeyDecoder pipe(false);
    Keys umlaut;
    pipe.feed("\xc3", umlaut);
    pipe.feed("\x84", umlaut);
    EXPECT_EQ(umlaut, (Keys{142}));
}

// Bytes that a terminal gave, each part with the millisecond it arrived at, decoded as they are
// read at readAtMs.
struct Part {
    std::string bytes;
    std::uint64_t atMs;
};

// Plays the parts in order into a terminal's decoder and then settles it at the time of reading.
// Times are given in milliseconds and multiplied by 1000 for the decoder.
Keys decodeArrivals(const std::vector<Part>& parts, std::uint64_t readAtMs) {
    pc::KeyDecoder decoder(true);
    Keys keys;
    for (const Part& part : parts) decoder.feed(part.bytes, part.atMs * 1000, keys);
    // Unlike finish(), settle() goes by the time that has passed: an Escape from 1995 read at 2000
    // is still held, while one from 1990 is given out as 27.
    decoder.settle(readAtMs * 1000, keys);
    return keys;
}

// What counts is the gap between arrivals, not when they are read. Gaps of 2 and 3 ms still join
// into one key, gaps of 50 ms and more do not.
TEST(KeyDecoding, OnlyBytesThatCameTogetherMakeOneKey) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
        std::uint64_t readAtMs;
        Keys keys;
    };
    // In the last case everything is read at 5000, yet Escape at 300 and a at 700 stay 27 and 'a'
    // instead of becoming 142. The cursor sequence at 900 came in one part, so it is still one
    // key, {0, 72}.
    const std::vector<Case> cases = {
        {"alt+a",
         {{"\x1b"
           "a",
           0}},
         2000,
         {142}},
        {"escape, then a typed later", {{"\x1b", 0}, {"a", 400}}, 2000, {27, 'a'}},
        {"escape, then a within a few milliseconds", {{"\x1b", 0}, {"a", 3}}, 2000, {142}},
        {"a sequence split within its time", {{"\x1b[", 0}, {"B", 2}}, 2000, {0, 80}},
        {"a sequence that does not complete in time",
         {{"\x1b[2", 0}, {"4~", 50}},
         2000,
         {27, '[', '2', '4', '~'}},
        {"escape and O, then a cursor key's letter later",
         {{"\x1bO", 0}, {"A", 50}},
         2000,
         {153, 'A'}},
        {"escape typed just now waits", {{"\x1b", 1995}}, 2000, {}},
        {"escape with its time up", {{"\x1b", 1990}}, 2000, {27}},
        {"F12 gives nothing, the key after it stays", {{"\x1b[24~", 0}, {"x", 100}}, 2000, {'x'}},
        {"an unknown sequence gives nothing",
         {{"\x1b[200~"
           "k",
           0}},
         2000,
         {'k'}},
        {"keypad 1 gives nothing", {{"\x1bOq", 0}, {"x", 100}}, 2000, {'x'}},
        {"escape and O before a byte that ends no key keep it", {{"\x1bO\r", 0}}, 2000, {153, 13}},
        {"keys that waited together long, typed apart",
         {{"q", 0}, {"\x1b", 300}, {"a", 700}, {"\x1b[A", 900}},
         5000,
         {'q', 27, 'a', 0, 72}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeArrivals(c.parts, c.readAtMs), c.keys) << c.what;
    }
}

// capture's key commands as a terminal sends them: each arrives as its own byte, typed alone, after
// an Escape typed before it, and in a line.
TEST(KeyDecoding, CaptureKeysTypedOnATerminalArriveAsThemselves) {
    struct Key {
        const char* typed;  // UTF-8
        // The expected key in the PC's code page, which differs from the typed bytes for the
        // umlauts: two UTF-8 bytes come in and one key byte must come out.
        std::uint8_t byte;
    };
    const Key commands[] = {{"q", 'q'},         {"a", 'a'}, {"Q", 'Q'}, {"A", 'A'},
                            {" ", ' '},         {"g", 'g'}, {"9", '9'}, {"\xc3\x84", 0x8E},
                            {"\xc3\x96", 0x99}, {"K", 'K'}, {"k", 'k'}, {"E", 'E'},
                            {"v", 'v'}};
    for (const Key& key : commands) {
        EXPECT_EQ(decodeArrivals({{key.typed, 0}}, 1000), (Keys{key.byte})) << key.typed;
        // The 400 ms gap lets the Escape go out alone before the letter arrives. Fed together,
        // Escape and a would be 142 and the command would be lost.
        EXPECT_EQ(decodeArrivals({{"\x1b", 0}, {key.typed, 400}}, 1000), (Keys{27, key.byte}))
            << "Escape, then " << key.typed;
        pc::KeyDecoder line(true);
        Keys keys;
        // A line carries no times, so here feedLine() itself must keep Escape and the letter
        // apart. The line feed at its end becomes 13.
        line.feedLine(std::string("\x1b") + key.typed + "\n", keys);
        EXPECT_EQ(keys, (Keys{27, key.byte, 13})) << "in a line: Escape, then " << key.typed;
    }
}

// A line from the terminal's line editing comes whole, without the times of its keys.
TEST(KeyDecoding, ALineKeepsEscapeAndALetterApart) {
    struct Case {
        const char* what;
        std::string line;
        Keys keys;
    };
    const Case cases[] = {
        {"escape and a",
         "x\x1b"
         "a\n",
         {'x', 27, 'a', 13}},
        {"escape and O before Enter", "s\x1bO\n", {'s', 27, 'O', 13}},
        {"a cursor key", "\x1b[Dn\n", {0, 75, 'n', 13}},
    };
    for (const Case& c : cases) {
        pc::KeyDecoder decoder(true);
        Keys keys;
        decoder.feedLine(c.line, keys);
        EXPECT_EQ(keys, c.keys) << c.what;
        // Nothing may be held over once a line is in, or its last bytes could join with the next
        // input.
        EXPECT_FALSE(decoder.unfinished()) << c.what;
    }
    pc::KeyDecoder decoder(true);
    Keys keys;
    // This Escape is held when the line arrives. feedLine() must give it out first as 27 and must
    // not join it with the line's a into 142.
    decoder.feed("\x1b", 0, keys);
    decoder.feedLine("a\n", keys);
    EXPECT_EQ(keys, (Keys{27, 'a', 13})) << "an escape read before the line";
}

// In the window a key press comes before the text that the layout makes of it.
TEST(KeyDecoding, AltLettersInTheWindowGiveTheUmlautsOnAnyLayout) {
    struct Case {
        const char* what;
        char letter;
        const char* text;  // nullptr: the press comes without text
        Keys keys;         // given here; the rest goes to the decoder as usual
        bool textTaken;
    };
    const Case cases[] = {
        {"alt+a", 'a', "a", {142}, true},
        {"alt+shift+a", 'a', "A", {142}, true},
        {"alt+o", 'o', "o", {153}, true},
        {"alt+shift+o", 'o', "O", {153}, true},
        {"alt+o without text", 'o', nullptr, {153}, false},
        {"alt+a where the layout makes its own character", 'a', "\xc3\xa6", {}, false},
        {"alt+q", 'q', "q", {}, false},
    };
    for (const Case& c : cases) {
        pc::AltUmlauts umlauts;
        Keys keys;
        umlauts.pressed(c.letter);
        // Without text tookText() is not called and taken stays false, so for alt+o the 153 can
        // only come from settle().
        const bool taken = c.text && umlauts.tookText(c.text, keys);
        // After a text that was taken, settle() must add nothing, or alt+a would give 142 twice.
        // After the layout's own character it must add no umlaut either.
        umlauts.settle(keys);
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(taken, c.textTaken) << c.what;
    }
}

}  // namespace
