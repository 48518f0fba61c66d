// The keyboard queue: window keys and standard input decoded into it, keys and lines taken out.
#include "piclib/host/host_keyboard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "piclib/pc.h"

namespace pc {
namespace {

constexpr std::uint64_t inputLookIntervalUs = 1000;

int atMost(int timeoutMs, int limitMs) {
    return timeoutMs < 0 ? limitMs : std::min(timeoutMs, limitMs);
}

// Whole milliseconds until deadlineUs, rounded up so that a wait to it does not end before it.
int msUntil(std::uint64_t deadlineUs) {
    const std::uint64_t nowUs = steadyUs();
    return nowUs >= deadlineUs ? 0 : static_cast<int>((deadlineUs - nowUs + 999) / 1000);
}

// A byte that came alone, with nothing joining it in time, is a key whatever byte it is; only
// bytes that came together may be a sequence that gives no key.
bool aloneAsAKey(const std::vector<Arrival>& waiting, std::uint64_t nowUs) {
    const std::uint64_t decidedUs = waiting[0].atUs + KeyDecoder::oneKeyUs;
    const bool nothingJoins =
        waiting.size() > 1 ? waiting[1].atUs >= decidedUs : nowUs >= decidedUs;
    return waiting[0].count == 1 && nothingJoins;
}

// The bytes waiting that may belong to the first one's key.
std::size_t firstKeyBytes(const std::vector<Arrival>& waiting) {
    std::size_t count = 0;
    for (const Arrival& arrival : waiting) {
        if (arrival.atUs >= waiting[0].atUs + KeyDecoder::oneKeyUs) break;
        count += arrival.count;
    }
    return count;
}

}  // namespace

HostKeyboard::HostKeyboard(Terminal& terminal, KeyQueue& keys, Console& console)
    : terminal_(terminal), keys_(keys), console_(console), decoder_(terminal.isTerminal()) {}

// Keys read one by one on a terminal carry the time they arrived; a line that its line editing
// gave, and a pipe's or a file's bytes, do not.
void HostKeyboard::decode(const Terminal::Typed& typed, std::vector<std::uint8_t>& keys) {
    if (!terminal_.isTerminal()) {
        decoder_.feed(typed.utf8, keys);
    } else if (terminal_.inKeyMode()) {
        decoder_.feed(typed.utf8, typed.arrivedUs, keys);
    } else {
        decoder_.feedLine(typed.utf8, keys);
    }
}

// Moves what standard input has into the queue, up to maxBytes of it, waiting up to timeoutMs
// for it; keys typed into the window or a break asked there end the wait early, and a sequence
// that waits to be decided ends it when its time is up. True when standard input gave bytes.
bool HostKeyboard::takeInput(int timeoutMs, std::size_t maxBytes) {
    if (inputEnded_) return false;
    const bool timed = terminal_.isTerminal() && decoder_.unfinished();
    const int waitMs = timed ? atMost(timeoutMs, msUntil(decoder_.decidedAtUs())) : timeoutMs;

    std::vector<Terminal::Typed> typed;
    std::vector<std::uint8_t> decoded;
    const Terminal::Input input = terminal_.read(waitMs, typed, keys_.wakeFd(), maxBytes);
    for (const Terminal::Typed& part : typed) decode(part, decoded);
    if (input == Terminal::Input::ended) {
        decoder_.finish(decoded);
        inputEnded_ = true;
    } else if (terminal_.isTerminal() && decoder_.unfinished()) {
        decoder_.settle(steadyUs(), decoded);
    }
    // Keys read one by one were not echoed by the terminal; a line that takes them shows them.
    const bool echo = terminal_.inKeyMode();
    for (const std::uint8_t byte : decoded) keys_.push({byte, echo});
    return input == Terminal::Input::bytes;
}

// A key typed in the terminal stays there until it is read, so that the key that ends a program
// is left for the shell. Only bytes that may give no key are taken in to see: those that came
// together with others, and an unfinished sequence.
bool HostKeyboard::keyWaitsInTerminal() {
    if (decoder_.unfinished()) takeInput(0);
    if (!keys_.empty() || decoder_.unfinished()) return !keys_.empty();
    const std::vector<Arrival> waiting = terminal_.waitingInput();
    if (waiting.empty()) return false;
    if (aloneAsAKey(waiting, steadyUs())) return true;
    takeInput(0, firstKeyBytes(waiting));
    return !keys_.empty();
}

// From a pipe or a file nothing is left for anyone, and its input is taken in to learn of its
// end. A program that asks again and again, as the player does between its frames, looks at
// standard input at most once a millisecond; keys typed into the window are seen at once.
std::optional<bool> HostKeyboard::keyWaiting() {
    terminal_.keyMode();
    if (!keys_.empty()) return true;
    if (foundNothing_ && steadyUs() - foundNothingAtUs_ < inputLookIntervalUs) return false;
    const bool waiting =
        terminal_.isTerminal() ? keyWaitsInTerminal() : (takeInput(0), !keys_.empty());
    if (!waiting && inputEnded_) return std::nullopt;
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
        // Keys typed ahead belong to the line; taken now, before line editing would take them,
        // and a sequence under way is decided while its bytes' times still tell.
        while (takeInput(decoder_.unfinished() ? -1 : 0)) {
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
