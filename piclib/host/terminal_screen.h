// The screen drawn in the terminal the program talks to, on its alternate screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "piclib/host/key_queue.h"
#include "piclib/host/terminal.h"
#include "piclib/host/terminal_abilities.h"
#include "piclib/host/window_mailbox.h"
#include "piclib/machine.h"

namespace pc {

// The console while the screen is drawn in the terminal: what is written meanwhile (a run-time
// error's report) waits for the normal screen, where it stays to be read once the program ends.
// Otherwise everything goes through as it is.
class ConsoleBehindScreen final : public Console {
public:
    explicit ConsoleBehindScreen(Console& console) : console_(console) {}
    void write(std::string_view text) override;
    void writeGlyphs(std::string_view text) override;
    void clear() override;

    void hold() { holding_ = true; }
    void release();

private:
    enum class Kind { text, glyphs, clear };
    struct Held {
        Kind kind;
        std::string text;
    };
    void pass(const Held& held);

    Console& console_;
    bool holding_ = false;
    std::vector<Held> held_;
};

// Opened by InitGraph where the terminal on standard input and output can take it: the terminal
// is asked what it draws, the alternate screen takes the picture, and CloseGraph gives the
// normal screen back. A thread of its own writes the pictures, so that a slow link never holds
// the program up; a picture that comes while one is being written waits, and only the latest
// one is sent.
class TerminalScreen final : public Display {
public:
    TerminalScreen(Terminal& terminal, KeyQueue& keys, ConsoleBehindScreen& console);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    bool open() override;  // false where standard input or output is no terminal
    void show(const VgaScreen& screen) override;
    void close() override;
    // After a failed open: why the terminal cannot show the screen; empty while none failed.
    const std::string& whyNotOpened() const { return whyNotOpened_; }

private:
    Terminal& terminal_;
    KeyQueue& keys_;
    ConsoleBehindScreen& console_;
    std::unique_ptr<WindowMailbox> mailbox_;  // there while the screen is open
    std::thread thread_;
    std::string whyNotOpened_;
};

// The keys typed while the terminal was asked, told apart by when their bytes arrived as the
// terminal's reader tells them apart: Escape and a letter typed apart stay two keys.
// The bytes come in the terminal's character set, which asUtf8 turns into UTF-8.
std::vector<std::uint8_t> keysTypedMeanwhile(
    const TypedBytes& typed, const std::function<std::string(std::string_view)>& asUtf8);

// Why standard input and output are no terminal that can be drawn on; empty where they are one.
std::string whyTerminalCannotDraw();

}  // namespace pc
