// The test machine's devices: virtual clock, scripted keys, recorded console and tones.
#include "piclib/testing/test_machine.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "piclib/codepage.h"

namespace pc::testing {
namespace {

// How a program's end unwinds to TestMachine::run.
struct ProgramEnd {
    // The status given to stop(), which run() returns.
    int status;
};

// Virtual time: it moves only when something sleeps or a key is waited for, so a run takes no real
// waiting time and repeats exactly.
class TestClock final : public Clock {
public:
    std::uint64_t nowUs() override { return nowUs_; }
    void sleepUntilUs(std::uint64_t us) override { advanceTo(us); }
    // A moment already past changes nothing: at 5000, advanceTo(3000) stays at 5000, so a key that
    // was due earlier cannot turn time back.
    void advanceTo(std::uint64_t us) { nowUs_ = std::max(nowUs_, us); }

private:
    std::uint64_t nowUs_ = 0;
};

class TestConsole final : public Console {
public:
    void write(std::string_view text) override { text_ += text; }
    void clear() override {}
    std::string text_;
};

class TestKeyboard final : public Keyboard {
public:
    TestKeyboard(TestClock& clock, TestConsole& console) : clock_(clock), console_(console) {}

    // An exhausted script gives nullopt, while false means that the next key is not due yet. The
    // call is counted before the comparison, and on an empty script too.
    std::optional<bool> keyWaiting() override {
        ++polls_;
        if (keys_.empty()) return std::nullopt;
        const ScriptedKey& next = keys_.front();
        // Both conditions must hold; the typing methods leave the one they do not use at 0, which
        // is met at once. Only the front key is looked at, so a key behind it waits its turn even
        // when it is due earlier.
        return next.dueUs <= clock_.nowUs() && next.duePolls <= polls_;
    }

    std::optional<std::uint8_t> waitKey() override {
        if (keys_.empty()) return std::nullopt;
        // Instead of blocking, the clock jumps to the key's due time. duePolls plays no part here:
        // a key held back by polls is handed out at once.
        clock_.advanceTo(keys_.front().dueUs);
        const std::uint8_t key = keys_.front().byte;
        keys_.pop_front();
        return key;
    }

    // Ends at CR or LF, which is not kept, or when the script runs out; what was typed up to then
    // still counts as a line. Only a script that is empty at the start gives nullopt.
    std::optional<std::string> readLine() override {
        if (keys_.empty()) return std::nullopt;
        std::string line;
        while (auto key = waitKey()) {
            if (*key == '\r' || *key == '\n') break;
            if (*key == 8) {
                if (!line.empty()) line.pop_back();
                continue;
            }
            line += static_cast<char>(*key);
        }
        // The echo is written after editing, so the transcript shows the corrected line: a, b,
        // backspace, c leaves "ac".
        console_.write(line + "\n");
        return line;
    }

    std::deque<ScriptedKey> keys_;
    std::uint64_t polls_ = 0;

private:
    TestClock& clock_;
    TestConsole& console_;
};

class TestDisplay final : public Display {
public:
    bool open() override { return usable_; }
    void show(const VgaScreen& screen) override {
        if (look_) look_(screen);
    }
    void close() override {}
    bool usable_ = true;
    std::function<void(const VgaScreen&)> look_;
};

class TestSpeaker final : public Speaker {
public:
    explicit TestSpeaker(TestClock& clock) : clock_(clock) {}
    void on(std::uint16_t toneHz) override {
        toneHz_ = toneHz;
        startUs_ = clock_.nowUs();
    }
    // A tone is recorded only here, when it ends, because its duration is not known before. With
    // no tone sounding, nothing is recorded.
    void off() override {
        if (toneHz_ == 0) return;
        // Start and duration are cut to whole milliseconds separately: a tone from 1500 to 3400 µs
        // is kept as start 1, duration 1.
        tones_.push_back({toneHz_, startUs_ / 1000, (clock_.nowUs() - startUs_) / 1000});
        toneHz_ = 0;
    }
    std::vector<Tone> tones_;

private:
    TestClock& clock_;
    std::uint16_t toneHz_ = 0;
    std::uint64_t startUs_ = 0;
};

class TestStopper final : public Stopper {
public:
    // Throwing unwinds the program's frames, destructors included, up to the catch in run(), so
    // the test process lives on. A catch (...) in the program would swallow the end.
    [[noreturn]] void stop(int status) override { throw ProgramEnd{status}; }
};

std::string makeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bitcam-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test directory");
    return pattern;
}

}  // namespace

// Members are built in the order they stand: keyboard and speaker keep references to clock and
// console, and machine points to the devices, so those have to come first.
struct TestMachine::Devices {
    std::string root = makeRoot();
    TestClock clock;
    TestConsole console;
    TestKeyboard keyboard{clock, console};
    TestDisplay display;
    TestSpeaker speaker{clock};
    NothingConnected nothing;
    TestStopper stopper;
    FileSystem files;
    std::string toldOnStandardError;
    Machine machine{&display, &console, &keyboard, &clock, &speaker,
                    &nothing, &files,   &stopper,  {}};
};

TestMachine::TestMachine(bool withPictureDirectory) : devices_(std::make_unique<Devices>()) {
    Devices& d = *devices_;
    std::filesystem::create_directory(d.root + "/work");
    if (withPictureDirectory) std::filesystem::create_directory(d.root + "/bilder");
    d.files.workDir = d.root + "/work";
    // The callback keeps a reference to the Devices object, which stays at one heap address for as
    // long as devices_ owns it.
    d.files.tell = [&d](const ToldLine& line) {
        d.toldOnStandardError += inWords(line.message, line.parts) + '\n';
    };
    installMachine(d.machine);
}

TestMachine::~TestMachine() {
    std::error_code ignored;
    // The error_code overload is used because an exception leaving a destructor would end the
    // process.
    std::filesystem::remove_all(devices_->root, ignored);
}

void TestMachine::typeLine(std::string_view line) {
    typeKeys(line);
    typeBytes("\r");
}

void TestMachine::typeKeys(std::string_view keys) {
    typeBytes(cp437(keys));
}

void TestMachine::typeBytes(std::string_view cp437Bytes) {
    for (char c : cp437Bytes)
        devices_->keyboard.keys_.push_back({static_cast<std::uint8_t>(c), 0, 0});
}

void TestMachine::typeKeysAtMs(std::uint64_t atMs, std::string_view keys) {
    for (char c : cp437(keys)) {
        devices_->keyboard.keys_.push_back({static_cast<std::uint8_t>(c), atMs * 1000, 0});
    }
}

void TestMachine::typeKeysAfterPolls(std::uint64_t polls, std::string_view keys) {
    // Counted on top of the polls already made: after 10 of them, polls = 5 gives 15, so the fifth
    // keyWaiting from now is the first to report the key, if it is at the front by then.
    const std::uint64_t due = devices_->keyboard.polls_ + polls;
    for (char c : cp437(keys)) {
        devices_->keyboard.keys_.push_back({static_cast<std::uint8_t>(c), 0, due});
    }
}

void TestMachine::attach(ParallelDevice& device) {
    // Only the address is kept, so the device must outlive its use by the machine.
    devices_->machine.parallel = &device;
}
void TestMachine::noUsableAdapter() {
    devices_->display.usable_ = false;
}

void TestMachine::lookAtShows(std::function<void(const VgaScreen&)> look) {
    devices_->display.look_ = std::move(look);
}

int TestMachine::run(const std::function<int()>& program) {
    // The machine is installed again for each run, but run itself resets no device: clock, unread
    // keys, transcript and tones carry over.
    installMachine(devices_->machine);
    try {
        return program();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

std::string TestMachine::standardError() const {
    return devices_->toldOnStandardError;
}

std::string TestMachine::transcript() const {
    return utf8(devices_->console.text_);
}
void TestMachine::clearTranscript() {
    devices_->console.text_.clear();
}
const std::vector<Tone>& TestMachine::tones() const {
    return devices_->speaker.tones_;
}
std::uint64_t TestMachine::nowMs() const {
    return devices_->clock.nowUs() / 1000;
}
std::uint64_t TestMachine::nowUs() const {
    return devices_->clock.nowUs();
}
std::uint64_t TestMachine::polls() const {
    return devices_->keyboard.polls_;
}
VgaScreen& TestMachine::vga() {
    return devices_->machine.state.screen;
}
Clock& TestMachine::clock() {
    return devices_->clock;
}
FileSystem& TestMachine::files() {
    return devices_->files;
}
std::string TestMachine::rootDir() const {
    return devices_->root;
}
std::string TestMachine::pictureDir() const {
    return devices_->root + "/bilder";
}
bool TestMachine::inputLeft() const {
    return !devices_->keyboard.keys_.empty();
}

}  // namespace pc::testing
