// The terminal's answers to the questions about pictures, and its size.
#include "piclib/host/terminal_abilities.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <vector>

#include "piclib/host/stamped_input.h"

namespace pc {
namespace {

// Asks the terminal three questions in one write and sorts what comes back into answers and typed
// keys. askTerminal feeds each chunk it reads to AbilityAnswers until the device attributes
// arrive, the time runs out or the input ends or fails. feed cuts the bytes into control
// sequences, take records those that answer, and keepTyped copies the rest, with their arrival
// times, to the typed bytes. finish has to run before typed() is read, or a tail still pending
// would be lost; abilities then combines the answers with the kernel's cell counts.
constexpr char escape = '\x1b';
constexpr std::string_view stringTerminator = "\x1b\\";
// The attribute that a terminal drawing sixel graphics names in its device attributes.
constexpr int sixelAttribute = 4;
// The number that opens the answer to ESC [ 14 t: an area 640 wide and 400 high comes as ESC [ 4 ;
// 400 ; 640 t.
constexpr int textAreaPixelsReport = 4;

// A part that is empty or no number counts as 0, since from_chars then leaves number as it was:
// "62;;4" gives 62, 0 and 4.
std::vector<int> numbersOf(std::string_view parameters) {
    std::vector<int> numbers;
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';');
        const std::string_view part = parameters.substr(0, end);
        int number = 0;
        std::from_chars(part.data(), part.data() + part.size(), number);
        numbers.push_back(number);
        if (end == std::string_view::npos) break;
        parameters.remove_prefix(end + 1);
    }
    return numbers;
}

// The length of the control sequence at the start of bytes (ESC [ parameters final), 0 while
// it is unfinished, npos where it is none.
std::size_t controlSequenceLength(std::string_view bytes) {
    // Starts behind ESC and [. Bytes 0x20 to 0x3F carry the scan on and 0x40 to 0x7E end it, so
    // ESC [ A gives 3 and ESC [ 1 ; gives 0.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x40 && byte <= 0x7E) return i + 1;
        if (byte < 0x20 || byte > 0x3F) return std::string_view::npos;
    }
    return 0;
}

int elapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

const std::string_view abilityQuestions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[14t"
    "\x1b[c";

void AbilityAnswers::feed(std::string_view bytes, std::uint64_t arrivedUs) {
    pending_.bytes += bytes;
    pending_.arrivedUs.insert(pending_.arrivedUs.end(), bytes.size(), arrivedUs);
    // This view stays valid through the loop because keepTyped only reads pending_; the handled
    // bytes are erased after it.
    const std::string_view all = pending_.bytes;
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t start = std::min(all.find(escape, at), all.size());
        keepTyped(at, start - at);
        at = start;
        const std::string_view rest = all.substr(at);
        // A lone ESC at the end may begin an answer whose rest comes with the next chunk, so it
        // stays pending.
        if (rest.size() < 2) break;
        std::size_t length = std::string_view::npos;
        if (rest[1] == '_') {
            const std::size_t end = rest.find(stringTerminator, 2);
            length = end == std::string_view::npos ? 0 : end + stringTerminator.size();
        } else if (rest[1] == '[') {
            length = controlSequenceLength(rest);
        }
        // The unfinished sequence stays pending from its ESC on, and the next feed scans it again
        // from there.
        if (length == 0) break;
        // Only the ESC itself is passed over. The byte behind it is looked at again, since it may
        // be an ESC that starts an answer.
        if (length == std::string_view::npos) {
            length = 1;  // an Escape key, or a key's sequence that is no answer
            keepTyped(at, length);
        } else if (!take(rest.substr(0, length))) {
            keepTyped(at, length);  // a key's sequence
        }
        at += length;
    }
    // Bytes and stamps are erased by the same count, as keepTyped uses one index for both.
    pending_.bytes.erase(0, at);
    pending_.arrivedUs.erase(pending_.arrivedUs.begin(),
                             pending_.arrivedUs.begin() + static_cast<std::ptrdiff_t>(at));
}

void AbilityAnswers::keepTyped(std::size_t from, std::size_t count) {
    typed_.bytes.append(pending_.bytes, from, count);
    const auto first = pending_.arrivedUs.begin() + static_cast<std::ptrdiff_t>(from);
    typed_.arrivedUs.insert(typed_.arrivedUs.end(), first,
                            first + static_cast<std::ptrdiff_t>(count));
}

bool AbilityAnswers::take(std::string_view answer) {
    // Each such string is taken as an answer, a refusal too, so that its text never turns up as
    // typed keys.
    if (answer[1] == '_') {
        if (answer.substr(2, 1) == "G" && answer.find(";OK") != std::string_view::npos) {
            kitty_ = true;
        }
        return true;
    }
    const char final = answer.back();
    // Cuts off ESC [ and the final byte: ESC [ ? 62 ; 4 c leaves "?62;4". A finished sequence has
    // at least three bytes, so the length cannot wrap.
    const std::string_view parameters = answer.substr(2, answer.size() - 3);
    if (final == 'c' && parameters.starts_with('?')) {
        sawAttributes_ = true;
        for (const int attribute : numbersOf(parameters.substr(1))) {
            if (attribute == sixelAttribute) sixel_ = true;
        }
    } else if (final == 't') {
        const std::vector<int> numbers = numbersOf(parameters);
        // The report gives the height before the width. Other sequences ending in t are swallowed
        // without effect.
        if (numbers.size() == 3 && numbers[0] == textAreaPixelsReport) {
            areaHeight_ = numbers[1];
            areaWidth_ = numbers[2];
        }
    } else {
        return false;
    }
    return true;
}

void AbilityAnswers::finish() {
    keepTyped(0, pending_.bytes.size());
    pending_ = {};
}

TerminalAbilities AbilityAnswers::abilities(TerminalGeometry geometry) const {
    TerminalAbilities abilities;
    // An area of 640 by 400 pixels over 80 columns and 25 rows gives cells of 8 by 16. Without a
    // usable answer the kernel's cell size stands.
    if (areaWidth_ > 0 && areaHeight_ > 0 && geometry.columns > 0 && geometry.rows > 0) {
        geometry.cellWidth = areaWidth_ / geometry.columns;
        geometry.cellHeight = areaHeight_ / geometry.rows;
    }
    abilities.geometry = geometry;
    // Sixel first where a terminal offers both: its images stand by themselves, while kitty's
    // changed parts rely on the image editing that not every terminal of that protocol has.
    if (sixel_) {
        abilities.protocol = PictureProtocol::sixel;
    } else if (kitty_) {
        abilities.protocol = PictureProtocol::kitty;
    }
    return abilities;
}

TerminalGeometry kernelGeometry(int fd) {
    TerminalGeometry geometry;
    winsize size{};
    // A failed call or a size of zero gives the default 80 by 24 without a cell size, and keeps
    // zero out of the divisions below.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return geometry;
    }
    geometry.columns = size.ws_col;
    geometry.rows = size.ws_row;
    geometry.cellWidth = size.ws_xpixel / size.ws_col;
    geometry.cellHeight = size.ws_ypixel / size.ws_row;
    return geometry;
}

TerminalAbilities askTerminal(int inFd, int outFd, int timeoutMs, TypedBytes& typed) {
    AbilityAnswers answers;
    const TerminalGeometry geometry = kernelGeometry(outFd);
    if (writeAll(outFd, abilityQuestions)) {
        const auto start = std::chrono::steady_clock::now();
        // The time left is counted from the start in each round, after an interrupted poll too, so
        // answers that trickle in cannot stretch the wait beyond timeoutMs.
        for (int left = timeoutMs; !answers.complete() && left > 0;
             left = timeoutMs - elapsedMs(start)) {
            pollfd input{inFd, POLLIN, 0};
            const int ready = ::poll(&input, 1, left);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char chunk[512];
            const ssize_t count = ::read(inFd, chunk, sizeof chunk);
            if (count <= 0) break;
            answers.feed(std::string_view(chunk, static_cast<std::size_t>(count)), steadyUs());
        }
    }
    answers.finish();
    typed = answers.typed();
    return answers.abilities(geometry);
}

}  // namespace pc
