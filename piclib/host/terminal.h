// The terminal the program was started from: console output, input, modes, and leaving it as found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/host/stamped_input.h"
#include "piclib/host/terminal_charset.h"
#include "piclib/machine.h"

namespace pc {

// Standard input, and the terminal's modes when it is one. Made once per run: it saves the
// terminal's state, and a break (Ctrl+C), a kill or a hang-up then restores it and ends the
// program at once with the break status. Every other signal that ends a program (Ctrl+\, a
// crash, a timer, a closed pipe) restores it too, and the program then dies of that signal. A
// stop of job control (Ctrl+Z, a background read or setting of the terminal) restores it while
// the program is stopped, and the continue sets the program's mode again.
class Terminal {
public:
    // Bytes typed on a terminal come in its character set; without one, standard input is UTF-8.
    explicit Terminal(TerminalCharset& charset);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isTerminal() const { return isTerminal_; }
    void keyMode();   // single keys as they are typed, no echo
    void lineMode();  // the terminal's own line editing, with echo
    bool inKeyMode() const { return inKeyMode_; }

    // Typed text as UTF-8, and when it arrived; from a pipe or a file, when it was read.
    struct Typed {
        std::string utf8;
        std::uint64_t arrivedUs;
    };
    enum class Input { nothing, bytes, ended };
    // Waits up to timeoutMs (-1: without limit) for input and appends what is there, up to
    // maxBytes of it, in the parts that arrived together; a readable wakeFd ends the wait early
    // with nothing.
    Input read(int timeoutMs, std::vector<Typed>& typed, int wakeFd = -1,
               std::size_t maxBytes = readChunkBytes);
    // Bytes typed on the terminal, in its character set, as UTF-8.
    std::string typedAsUtf8(std::string_view bytes) const;
    // On a terminal, the bytes that wait to be read, as they arrived; nothing is taken away.
    std::vector<Arrival> waitingInput();

    static constexpr std::size_t readChunkBytes = 4096;

private:
    bool isTerminal_;
    std::optional<StampedInput> stamped_;  // on a terminal
    bool inKeyMode_ = false;
    TerminalCharset* charset_;  // for typed bytes; null when standard input is no terminal
};

// Puts the terminal back as it was found, its screen too; safe inside a signal handler.
void restoreTerminal();
// The alternate screen, taken while a picture is drawn there: given back by restoreScreen and by
// every restoreTerminal, and taken again when a program stopped by job control goes on, after
// which screenRedrawAsked() is true once.
void takeScreen(const char* enter, const char* leave);
void restoreScreen();  // safe inside a signal handler
// A picture's bytes while the screen is taken; the rest is left off once it is given back.
void writePicture(std::string_view bytes);
bool screenRedrawAsked();
// Ends the line that the program's output (or an echoed "^C") left the cursor in, so that the
// shell's prompt starts a line of its own; safe inside a signal handler.
void endOnFreshLine();

// Code page 437 text to the terminal in its character set (UTF-8 elsewhere); clearing clears the
// terminal.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(TerminalCharset& charset);
    void write(std::string_view text) override;
    void writeGlyphs(std::string_view text) override;
    void clear() override;

private:
    void emit(std::string utf8Text);
    TerminalCharset* charset_;  // null when standard output is no terminal
};

}  // namespace pc
