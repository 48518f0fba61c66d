// The screen in the terminal: the terminal asked once, the alternate screen from InitGraph to
// CloseGraph, and a writer thread that sends the latest picture whenever the last one is out.
#include "piclib/host/terminal_screen.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "piclib/host/key_decoding.h"
#include "piclib/host/messages.h"
#include "piclib/host/signal_free_thread.h"
#include "piclib/host/terminal_abilities.h"
#include "piclib/host/terminal_painter.h"

namespace pc {
namespace {

using Clock = WindowMailbox::Clock;

// Long enough for an answer over a network link, short enough not to be noticed where none comes.
constexpr int answerTimeoutMs = 200;
// How often the writer looks whether the terminal changed its size.
constexpr auto sizeLookInterval = std::chrono::milliseconds(100);

constexpr const char* enterScreen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view clearScreen = "\x1b[2J";
// A string terminator first, in case a picture was cut off in the middle of its sequence.
constexpr const char* leaveScreen = "\x1b\\\x1b[?25h\x1b[?1049l";

void queueTyped(const TypedBytes& typed, const Terminal& terminal, KeyQueue& keys) {
    const auto asUtf8 = [&terminal](std::string_view bytes) {
        return terminal.typedAsUtf8(bytes);
    };
    for (const std::uint8_t byte : keysTypedMeanwhile(typed, asUtf8)) keys.push({byte, true});
}

// The geometry the kernel now gives, with the cell size kept where only the terminal knew it.
TerminalGeometry currentGeometry(const TerminalGeometry& before) {
    TerminalGeometry now = kernelGeometry(STDOUT_FILENO);
    if (now.cellWidth <= 0 || now.cellHeight <= 0) {
        now.cellWidth = before.cellWidth;
        now.cellHeight = before.cellHeight;
    }
    return now;
}

void runWriter(WindowMailbox& mailbox, TerminalAbilities abilities) {
    TerminalPainter painter(abilities);
    for (;;) {
        const auto now = Clock::now();
        const WindowMailbox::Wake wake = mailbox.waitForWork(now, now + sizeLookInterval);
        if (wake == WindowMailbox::Wake::stop) return;
        std::string bytes;
        const TerminalGeometry geometry = currentGeometry(painter.abilities().geometry);
        if (screenRedrawAsked() || geometry.columns != painter.abilities().geometry.columns ||
            geometry.rows != painter.abilities().geometry.rows) {
            bytes = painter.redrawn(geometry);
        }
        if (wake == WindowMailbox::Wake::picture) bytes += painter.paint(mailbox.takePicture());
        writePicture(bytes);
    }
}

}  // namespace

std::vector<std::uint8_t> keysTypedMeanwhile(
    const TypedBytes& typed, const std::function<std::string(std::string_view)>& asUtf8) {
    KeyDecoder decoder(true);
    std::vector<std::uint8_t> keys;
    const std::string_view bytes = typed.bytes;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = at + 1;
        while (end < bytes.size() && typed.arrivedUs[end] == typed.arrivedUs[at]) ++end;
        decoder.feed(asUtf8(bytes.substr(at, end - at)), typed.arrivedUs[at], keys);
        at = end;
    }
    decoder.finish(keys);
    return keys;
}

void ConsoleBehindScreen::write(std::string_view text) {
    pass({Kind::text, std::string(text)});
}

void ConsoleBehindScreen::writeGlyphs(std::string_view text) {
    pass({Kind::glyphs, std::string(text)});
}

void ConsoleBehindScreen::clear() {
    pass({Kind::clear, {}});
}

void ConsoleBehindScreen::pass(const Held& held) {
    if (holding_) {
        held_.push_back(held);
        return;
    }
    switch (held.kind) {
        case Kind::text:
            console_.write(held.text);
            break;
        case Kind::glyphs:
            console_.writeGlyphs(held.text);
            break;
        case Kind::clear:
            console_.clear();
            break;
    }
}

void ConsoleBehindScreen::release() {
    holding_ = false;
    for (const Held& held : std::exchange(held_, {})) pass(held);
}

std::string whyTerminalCannotDraw() {
    if (::isatty(STDIN_FILENO) != 1) return tr("standard input is no terminal");
    if (::isatty(STDOUT_FILENO) != 1) return tr("standard output is no terminal");
    const char* term = std::getenv("TERM");
    const std::string_view name = term ? term : "";
    if (name.empty()) return tr("TERM is not set");
    if (name == "dumb") return tr("TERM=dumb draws nothing");
    return {};
}

TerminalScreen::TerminalScreen(Terminal& terminal, KeyQueue& keys, ConsoleBehindScreen& console)
    : terminal_(terminal), keys_(keys), console_(console) {}

TerminalScreen::~TerminalScreen() {
    close();
}

bool TerminalScreen::open() {
    if (mailbox_) return true;
    whyNotOpened_ = whyTerminalCannotDraw();
    if (!whyNotOpened_.empty()) return false;
    terminal_.keyMode();
    // Asked on the alternate screen, which is cleared after the answers: a terminal that does not
    // know a question shows it as text there at worst, and the dialogue stays as it was.
    takeScreen(enterScreen, leaveScreen);
    TypedBytes typed;
    const TerminalAbilities abilities =
        askTerminal(STDIN_FILENO, STDOUT_FILENO, answerTimeoutMs, typed);
    queueTyped(typed, terminal_, keys_);
    writePicture(clearScreen);  // the screen is taken: the answers are wiped off it
    auto mailbox = std::make_unique<WindowMailbox>();
    thread_ = startWithoutSignals([&box = *mailbox, abilities] { runWriter(box, abilities); });
    if (!thread_.joinable()) {
        restoreScreen();
        whyNotOpened_ = tr("its thread could not be started");
        return false;
    }
    console_.hold();
    mailbox_ = std::move(mailbox);
    return true;
}

void TerminalScreen::show(const VgaScreen& screen) {
    if (mailbox_) mailbox_->postPicture(screen);
}

void TerminalScreen::close() {
    if (mailbox_) {
        mailbox_->stopWindow();
        thread_.join();
        mailbox_.reset();
    }
    restoreScreen();
    console_.release();
}

}  // namespace pc
