// The host machine with the benchmarks' own keyboard, display, console and stopper in place.
#include "bench/scripted_host.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "piclib/codepage.h"
#include "piclib/host/host_machine.h"
#include "piclib/host/sdl_window.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/machine.h"

namespace bench {
namespace {

struct ProgramEnd {
    int status;
};

class ThrowingStopper final : public pc::Stopper {
public:
    [[noreturn]] void stop(int status) override { throw ProgramEnd{status}; }
};

class QuietConsole final : public pc::Console {
public:
    void write(std::string_view) override {}
    void clear() override {}
};

// In front of the window, or in place of it a display that accepts everything and shows
// nothing; every picture is logged, and the time the window's break takes to look after.
class RecordingDisplay final : public pc::Display {
public:
    explicit RecordingDisplay(bool windowShown) : windowShown_(windowShown) {}

    bool open() override {
        opened_ = windowShown_ ? window_->open() : true;
        return opened_;
    }
    void show(const pc::VgaScreen& screen) override {
        showTimesUs_.push_back(clock_->nowUs());
        if (windowShown_) window_->show(screen);
        showDoneUs_.push_back(clock_->nowUs());
    }
    void close() override { window_->close(); }
    void pollBreak() override {
        const std::uint64_t startUs = clock_->nowUs();
        window_->pollBreak();
        pumpUs_ += clock_->nowUs() - startUs;
    }

    pc::SdlWindow* window_ = nullptr;  // the host's, which is built after this display
    pc::Clock* clock_ = nullptr;       // the host clock
    bool opened_ = false;
    std::uint64_t pumpUs_ = 0;
    std::vector<std::uint64_t> showTimesUs_;
    std::vector<std::uint64_t> showDoneUs_;

private:
    bool windowShown_;
};

struct ScriptedKey {
    std::uint8_t byte;
    std::uint64_t duePolls;
};

class ScriptedKeyboard final : public pc::Keyboard {
public:
    std::optional<bool> keyWaiting() override {
        pollTimesUs_.push_back(clock_->nowUs());
        if (keys_.empty()) return std::nullopt;
        return keys_.front().duePolls <= pollTimesUs_.size() + pollsBefore_;
    }

    // A key not yet due arrives at once: nothing in the benchmarks waits on a key in the loop.
    std::optional<std::uint8_t> waitKey() override {
        if (keys_.empty()) return std::nullopt;
        const std::uint8_t key = keys_.front().byte;
        keys_.pop_front();
        return key;
    }

    // Every line of a script ends with its Enter key; input without one has ended.
    std::optional<std::string> readLine() override {
        const auto enter = std::find_if(keys_.begin(), keys_.end(),
                                        [](const ScriptedKey& key) { return key.byte == '\r'; });
        if (enter == keys_.end()) return std::nullopt;
        std::string line;
        for (auto key = keys_.begin(); key != enter; ++key) line += static_cast<char>(key->byte);
        keys_.erase(keys_.begin(), enter + 1);
        return line;
    }

    std::uint64_t polls() const { return pollTimesUs_.size() + pollsBefore_; }
    void startLog() {
        pollsBefore_ += pollTimesUs_.size();
        pollTimesUs_.clear();
    }

    pc::Clock* clock_ = nullptr;  // the host clock
    std::deque<ScriptedKey> keys_;
    std::vector<std::uint64_t> pollTimesUs_;

private:
    std::uint64_t pollsBefore_ = 0;
};

std::string makeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bitcam-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory tree");
    return pattern;
}

}  // namespace

struct ScriptedHost::Devices {
    explicit Devices(bool windowShown)
        : display(windowShown),
          host("benchmark", windowTitle, {&display, &console, &keyboard, &stopper}) {
        display.window_ = &host.window();
        display.clock_ = &host.clock();
        keyboard.clock_ = &host.clock();
    }

    std::string root = makeRoot();
    ThrowingStopper stopper;
    RecordingDisplay display;
    ScriptedKeyboard keyboard;
    QuietConsole console;
    pc::HostMachine host;
    std::optional<pc::SimulatedCamera> camera;
    std::vector<FileEvent> fileEvents;
};

ScriptedHost::ScriptedHost(bool windowShown) : devices_(std::make_unique<Devices>(windowShown)) {
    Devices& d = *devices_;
    std::filesystem::create_directory(d.root + "/work");
    std::filesystem::create_directory(d.root + "/bilder");
    pc::FileSystem& files = d.host.files();
    files.workDir = d.root + "/work";
    // The fault hook sees every operation before it is done; it only notes the time, and the
    // path where a file is opened (the calls up to its close are on that file).
    files.fault = [&d](const std::string& hostPath, pc::FileOp op) {
        const bool opening = op == pc::FileOp::open || op == pc::FileOp::create;
        d.fileEvents.push_back({op, opening ? hostPath : std::string(), d.host.clock().nowUs()});
        return 0;
    };
}

ScriptedHost::~ScriptedHost() {
    std::error_code ignored;
    std::filesystem::remove_all(devices_->root, ignored);
}

void ScriptedHost::typeLine(std::string_view line) {
    typeKeys(line);
    typeKeys("\r");
}

void ScriptedHost::typeKeys(std::string_view keys) {
    typeKeysAfterPolls(0, keys);
}

void ScriptedHost::typeKeysAfterPolls(std::uint64_t polls, std::string_view keys) {
    const std::uint64_t due = devices_->keyboard.polls() + polls;
    for (const char c : cp437(keys)) {
        devices_->keyboard.keys_.push_back({static_cast<std::uint8_t>(c), due});
    }
}

void ScriptedHost::dropUnreadKeys() {
    devices_->keyboard.keys_.clear();
}

void ScriptedHost::attachSimulatedCamera() {
    devices_->host.attach(devices_->camera.emplace(devices_->host.clock()));
}

int ScriptedHost::run(int (*program)()) {
    Devices& d = *devices_;
    d.fileEvents.clear();
    d.fileEvents.reserve(100'000);
    d.keyboard.startLog();
    d.keyboard.pollTimesUs_.reserve(1'000'000);
    d.display.showTimesUs_.clear();
    d.display.showDoneUs_.clear();
    d.display.opened_ = false;
    d.display.pumpUs_ = 0;
    try {
        return d.host.run(program);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

bool ScriptedHost::windowOpened() const {
    return devices_->display.opened_;
}
const std::vector<FileEvent>& ScriptedHost::fileEvents() const {
    return devices_->fileEvents;
}
const std::vector<std::uint64_t>& ScriptedHost::pollTimesUs() const {
    return devices_->keyboard.pollTimesUs_;
}
const std::vector<std::uint64_t>& ScriptedHost::showTimesUs() const {
    return devices_->display.showTimesUs_;
}
const std::vector<std::uint64_t>& ScriptedHost::showDoneUs() const {
    return devices_->display.showDoneUs_;
}
std::uint64_t ScriptedHost::pumpUs() const {
    return devices_->display.pumpUs_;
}
std::string ScriptedHost::pictureDir() const {
    return devices_->root + "/bilder";
}

}  // namespace bench
