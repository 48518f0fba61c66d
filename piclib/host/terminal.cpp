// The terminal through termios: saved at the start, restored on every way out, switched between
// line input and single keys; console output converted from code page 437.
#include "piclib/host/terminal.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "piclib/codepage.h"
#include "piclib/host/deadly_signals.h"

namespace pc {
namespace {

termios foundState{};
termios activeState{};
volatile std::sig_atomic_t haveFoundState = 0;
// Where the terminal's cursor stands, as far as the program can tell: at the start of a line
// after output that ended one, or after a line that the terminal echoed as it was typed.
volatile std::sig_atomic_t outputIsTerminal = 0;
volatile std::sig_atomic_t cursorAtLineStart = 1;
std::atomic<const char*> screenToEnter{nullptr};
std::atomic<const char*> screenToLeave{nullptr};
std::atomic<bool> screenTaken{false};
std::atomic<bool> redrawAsked{false};
// Picture writes under way: the screen is given back only once they are done, so that no picture
// lands on the normal screen after it.
std::atomic<int> pictureWrites{0};
// How long giving the screen back waits for a picture write that a slow link holds up.
constexpr long pictureDrainNs = 200'000'000;
constexpr long pictureDrainStepNs = 1'000'000;
// How long the way out waits for a terminal that takes no output, as over a stalled link: a
// break or a kill ends the program all the same, without the sequence it could not send.
constexpr int stalledOutputMs = 500;

void writeSequence(const char* sequence) {
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, sequence, std::strlen(sequence));
}

bool outputTakesMore() {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&output, 1, stalledOutputMs);
    } while (ready < 0 && errno == EINTR);
    return ready == 1 && (output.revents & POLLOUT) != 0;
}

void applyState(const termios& state) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &state);
}

// Ctrl+C on a terminal that echoes control keys leaves "^C" where the cursor was.
void onBreak(int signal) {
    const bool echoed =
        haveFoundState && (activeState.c_lflag & ECHO) && (activeState.c_lflag & ECHOCTL);
    if (signal == SIGINT && echoed) cursorAtLineStart = 0;
    endOnFreshLine();
    restoreTerminal();
    ::_exit(breakStatus);
}

void installHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// A signal ignored by whoever started the program (nohup, a background job) stays so.
bool ignored(int signal, struct sigaction& found) {
    ::sigaction(signal, nullptr, &found);
    return found.sa_handler == SIG_IGN;
}

// The deadly signals' handlers and the exit hook serve the whole process, so only the first
// terminal sets them up: a later one would take its own handler for the action it found.
void guardProcessEnd() {
    [[maybe_unused]] static const bool guarded = [] {
        beforeDeadlySignals(restoreTerminal, Breaks::ownHandlers);
        std::atexit(restoreTerminal);
        return true;
    }();
}

// Only the terminal's foreground job may set it: a program stopped or continued in the
// background leaves it to the shell or the job in front, which set it as they need.
bool inForeground() {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

void onStop(int signal);

// The stops of job control: Ctrl+Z, and the terminal's stops of a background program that reads
// it or sets it, which a user may also send. Another stop, or a continue, waits for the end of
// the handler, so the terminal is set again only once the program goes on.
void catchStop(int signal) {
    struct sigaction action {};
    action.sa_handler = onStop;
    action.sa_flags = SA_RESTART;  // a stop and its continue break no output off
    sigemptyset(&action.sa_mask);
    for (const int held : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&action.sa_mask, held);
    ::sigaction(signal, &action, nullptr);
}

// The shell gets its terminal back as it was found while the program is stopped.
void onStop(int signal) {
    const int savedErrno = errno;
    const bool pictureShown = screenTaken.load();
    if (inForeground()) restoreTerminal();
    installHandler(signal, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(signal);  // stops here until continued
    catchStop(signal);
    if (pictureShown && inForeground() && !screenTaken.exchange(true)) {
        writeSequence(screenToEnter.load());
        redrawAsked = true;
    }
    errno = savedErrno;
}

// Continued, by the shell's fg or bg or by hand: the program's mode again, if it is in front.
void onContinue(int) {
    const int savedErrno = errno;
    if (inForeground()) applyState(activeState);
    errno = savedErrno;
}

void catchJobControl() {
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction found {};
        if (!ignored(signal, found)) catchStop(signal);
    }
    struct sigaction action {};
    action.sa_handler = onContinue;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCONT, &action, nullptr);
}

// The bytes that the terminal shows as they are rather than as a code page 437 glyph: bell,
// backspace, tab, line feed and carriage return.
bool isTerminalControl(char byte) {
    return byte == '\a' || byte == '\b' || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

void restoreTerminal() {
    restoreScreen();
    if (haveFoundState) applyState(foundState);
}

void takeScreen(const char* enter, const char* leave) {
    screenToEnter = enter;
    screenToLeave = leave;
    screenTaken = true;
    writeSequence(enter);
}

void restoreScreen() {
    if (!screenTaken.exchange(false)) return;
    const timespec step{0, pictureDrainStepNs};
    for (long waited = 0; pictureWrites.load() > 0 && waited < pictureDrainNs;
         waited += pictureDrainStepNs) {
        ::nanosleep(&step, nullptr);
    }
    if (outputTakesMore()) writeSequence(screenToLeave.load());
}

void writePicture(std::string_view bytes) {
    pictureWrites.fetch_add(1);
    while (!bytes.empty() && screenTaken.load()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    pictureWrites.fetch_sub(1);
}

bool screenRedrawAsked() {
    return redrawAsked.exchange(false);
}

void endOnFreshLine() {
    if (outputIsTerminal && !cursorAtLineStart && outputTakesMore()) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, "\n", 1);
    }
    cursorAtLineStart = 1;
}

Terminal::Terminal(TerminalCharset& charset)
    : isTerminal_(::isatty(STDIN_FILENO) == 1), charset_(isTerminal_ ? &charset : nullptr) {
    outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (isTerminal_ && ::tcgetattr(STDIN_FILENO, &foundState) == 0) {
        activeState = foundState;
        haveFoundState = 1;
        catchJobControl();
    }
    if (isTerminal_) stamped_.emplace(STDIN_FILENO);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction found {};
        if (!ignored(signal, found)) installHandler(signal, onBreak);
    }
    guardProcessEnd();
}

Terminal::~Terminal() {
    restoreTerminal();
}

void Terminal::keyMode() {
    if (!haveFoundState || inKeyMode_) return;
    termios state = foundState;
    state.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    state.c_lflag |= ISIG;
    state.c_cc[VMIN] = 1;
    state.c_cc[VTIME] = 0;
    activeState = state;
    applyState(state);
    inKeyMode_ = true;
}

void Terminal::lineMode() {
    if (!haveFoundState || !inKeyMode_) return;
    termios state = foundState;
    state.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG;
    activeState = state;
    applyState(state);
    inKeyMode_ = false;
}

Terminal::Input Terminal::read(int timeoutMs, std::vector<Typed>& typed, int wakeFd,
                               std::size_t maxBytes) {
    pollfd waits[] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};  // a negative fd is skipped
    const int ready = ::poll(waits, 2, timeoutMs);
    if (ready < 0) return errno == EINTR ? Input::nothing : Input::ended;
    const pollfd& input = waits[0];
    if (input.revents == 0) return Input::nothing;
    if (input.revents & POLLNVAL) return Input::ended;
    char chunk[readChunkBytes];
    std::vector<Arrival> arrivals;
    const std::size_t size = std::min(maxBytes, sizeof chunk);
    const ssize_t count = stamped_ ? stamped_->read(chunk, size, arrivals)
                                   : ::read(STDIN_FILENO, chunk, size);
    if (count < 0) return errno == EINTR || errno == EAGAIN ? Input::nothing : Input::ended;
    if (count == 0) return Input::ended;  // end of the file or pipe, or Ctrl+D on a terminal line
    if (!stamped_) arrivals.push_back({static_cast<std::size_t>(count), steadyUs()});
    if (isTerminal_ && !inKeyMode_ && chunk[count - 1] == '\n') cursorAtLineStart = 1;
    std::size_t at = 0;
    for (const Arrival& arrival : arrivals) {
        const std::string_view part(chunk + at, arrival.count);
        typed.push_back({typedAsUtf8(part), arrival.atUs});
        at += arrival.count;
    }
    return Input::bytes;
}

std::string Terminal::typedAsUtf8(std::string_view bytes) const {
    return charset_ ? charset_->toUtf8(bytes) : std::string(bytes);
}

std::vector<Arrival> Terminal::waitingInput() {
    return stamped_ ? stamped_->waiting() : std::vector<Arrival>{};
}

TerminalConsole::TerminalConsole(TerminalCharset& charset)
    : charset_(::isatty(STDOUT_FILENO) == 1 ? &charset : nullptr) {}

void TerminalConsole::write(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isTerminalControl(text[i])) continue;
        out += utf8(text.substr(from, i - from));
        if (i < text.size()) out += text[i];
        from = i + 1;
    }
    emit(std::move(out));
}

void TerminalConsole::writeGlyphs(std::string_view text) {
    emit(withControlGlyphs(utf8(text)));
}

void TerminalConsole::emit(std::string utf8Text) {
    std::string out = charset_ ? charset_->fromUtf8(utf8Text) : std::move(utf8Text);
    if (!out.empty()) cursorAtLineStart = out.back() == '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void TerminalConsole::clear() {
    if (::isatty(STDOUT_FILENO) != 1) return;
    std::fputs("\x1b[2J\x1b[H", stdout);  // erase the screen, cursor to the top left
    cursorAtLineStart = 1;
    std::fflush(stdout);
}

}  // namespace pc
