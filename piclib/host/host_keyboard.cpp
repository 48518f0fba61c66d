// The keyboard queue: window keys and standard input decoded into it, keys and lines taken out.
#include "piclib/host/host_keyboard.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace pc {
namespace {

// A terminal sends a key's escape sequence in one go; an Escape with nothing after it for this
// long is the Escape key.
constexpr int escapePauseMs = 25;
constexpr std::size_t longestLine = 255;
constexpr std::uint64_t inputLookIntervalUs = 1000;

int atMost(int timeoutMs, int limitMs) {
    return timeoutMs < 0 ? limitMs : std::min(timeoutMs, limitMs);
}

std::uint64_t steadyUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace

HostKeyboard::HostKeyboard(Terminal& terminal, KeyQueue& keys, Console& console)
    : terminal_(terminal), keys_(keys), console_(console), decoder_(terminal.isTerminal()) {}

// Moves what standard input has into the queue, waiting up to timeoutMs for it; keys typed into
// the window or a break asked there end the wait early. True when standard input gave bytes.
bool HostKeyboard::takeInput(int timeoutMs) {
    if (inputEnded_) return false;
    const bool escapePending = terminal_.isTerminal() && decoder_.unfinished();
    int waitMs = timeoutMs;
    if (escapePending) waitMs = atMost(waitMs, escapePauseMs);

    std::string bytes;
    std::vector<std::uint8_t> decoded;
    const Terminal::Input input = terminal_.read(waitMs, bytes, keys_.wakeFd());
    if (input == Terminal::Input::bytes) {
        decoder_.feed(bytes, decoded);
    } else if (input == Terminal::Input::ended) {
        decoder_.finish(decoded);
        inputEnded_ = true;
    } else if (escapePending && steadyUs() - unfinishedSinceUs_ >= escapePauseMs * 1000u) {
        decoder_.finish(decoded);
    }
    if (!decoder_.unfinished()) {
        unfinishedSinceUs_ = 0;
    } else if (unfinishedSinceUs_ == 0) {
        unfinishedSinceUs_ = steadyUs();
    }
    // Keys read one by one were not echoed by the terminal; a line that takes them shows them.
    const bool echo = terminal_.inKeyMode();
    for (const std::uint8_t byte : decoded) keys_.push({byte, echo});
    return input == Terminal::Input::bytes;
}

// A key typed in the terminal stays there until it is read, so the key that ends a program is
// left for the shell; only an unfinished escape sequence is taken in, to finish it. From a pipe
// or a file nothing is left for anyone, and its input is taken in to learn of its end.
// A program that asks again and again, as the player does between its frames, looks at standard
// input at most once a millisecond; keys typed into the window are seen at once.
std::optional<bool> HostKeyboard::keyWaiting() {
    terminal_.keyMode();
    if (!keys_.empty()) return true;
    if (foundNothing_ && steadyUs() - foundNothingAtUs_ < inputLookIntervalUs) return false;
    if (!terminal_.isTerminal() || decoder_.unfinished()) takeInput(0);
    if (!keys_.empty()) return true;
    if (inputEnded_) return std::nullopt;
    const bool waiting = terminal_.isTerminal() && terminal_.hasInput();
    foundNothing_ = !waiting;
    if (foundNothing_) foundNothingAtUs_ = steadyUs();
    return waiting;
}

std::optional<std::uint8_t> HostKeyboard::waitKey() {
    terminal_.keyMode();
    while (keys_.empty()) {
        if (inputEnded_ || keys_.breakAsked()) return std::nullopt;
        takeInput(-1);
    }
    return keys_.take().byte;
}

std::optional<std::string> HostKeyboard::readLine() {
    if (terminal_.inKeyMode()) {
        // Keys typed ahead belong to the line; taken now, before line editing would take them.
        while (takeInput(0)) {
        }
        terminal_.lineMode();
    }
    std::string line;
    const auto add = [this, &line](const QueuedKey& key) {
        if (line.size() >= longestLine) return;
        line += static_cast<char>(key.byte);
        if (key.echo) console_.writeGlyphs(std::string_view(&line.back(), 1));
    };
    // A 0 starts an extended key, which has no place in a line, only where a cursor or function
    // key's scan code follows it; any other 0 is the NUL character typed, kept as typed.
    bool afterZero = false;
    QueuedKey zero{0, false};
    for (;;) {
        while (!keys_.empty()) {
            const QueuedKey key = keys_.take();
            if (std::exchange(afterZero, false)) {
                if (isExtendedScanCode(key.byte)) continue;
                add(zero);
            }
            if (key.byte == 0) {
                afterZero = true;
                zero = key;
            } else if (key.byte == enterKey) {
                if (key.echo) console_.write("\n");
                return line;
            } else if (key.byte == backspaceKey && key.echo) {
                if (line.empty()) continue;
                line.pop_back();
                console_.write("\b \b");
            } else {
                add(key);
            }
        }
        if (keys_.breakAsked()) return std::nullopt;
        if (inputEnded_) {
            if (afterZero) add(zero);
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        }
        takeInput(-1);
    }
}

}  // namespace pc
