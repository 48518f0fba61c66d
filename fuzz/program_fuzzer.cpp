// Fuzz target: one program on the test machine, its files, lines and keys drawn from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "capture/capture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/codepage.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/machine.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"

namespace {

using pc::testing::TestMachine;

int (*const programs[])() = {runCapture, runGrey2bmp, runGrey2film, runPlayer};
constexpr std::size_t captureIndex = 0;

// The end of the typed input ends every program, so these bounds bound the run: enough bytes
// for each dialogue and a few dozen commands, few enough that one input takes well under a
// second under the sanitizers.
constexpr std::size_t maxTypedBytes = 400;
// The camera program takes a picture in every pass of its live view, some 32k port accesses,
// a few milliseconds under the sanitizers; the simulated camera costs several times the
// pattern port for each of them.
constexpr int patternPortPasses = 24;
constexpr int simulatedCameraPasses = 16;
constexpr int maxFiles = 8;
constexpr int maxSequenceNumber = 11;
constexpr std::size_t maxOddFileBytes = 20000;
constexpr std::size_t maxPatternBytes = 64;
constexpr std::size_t maxLineBytes = 40;

// Keys that mean something somewhere: the camera's commands, the picture modes, yes and no, a
// delay, Enter, backspace, the 0 in front of an extended key. Offered whole, so that short runs
// reach the deeper paths.
constexpr char meaningfulKeys[] = {'q',    'a', 'Q', 'A', ' ', 'g',  '9',  '\x8E',
                                   '\x99', 'K', 'k', 'E', 'v', 'H',  'V',  'J',
                                   'N',    'j', 'n', '0', '1', '\r', '\b', '\0'};

// What a typed byte costs the camera program, in live-view passes: a dither series takes nine
// pictures, a grey series two beside the pass. Dialogue bytes count as passes too.
int cameraCost(char key) {
    switch (key) {
        case '9':
            return 10;
        case 'g':
        case 'v':
            return 3;
        default:
            return 1;
    }
}

// The longest start of the typed bytes that the camera program gets through within the budget.
std::string affordable(std::string typed, int budgetPasses) {
    std::size_t length = 0;
    for (int spent = 0; length < typed.size(); ++length) {
        spent += cameraCost(typed[length]);
        if (spent > budgetPasses) break;
    }
    typed.resize(length);
    return typed;
}

// A port whose status lines repeat a short pattern: the camera's cells read at random, at a
// fraction of the simulated camera's cost.
class PatternPort final : public pc::ParallelDevice {
public:
    explicit PatternPort(std::string statuses) : statuses_(std::move(statuses)) {
        if (statuses_.empty()) statuses_ = "\xFF";
    }
    void writeData(std::uint8_t) override {}
    void writeControl(std::uint8_t) override {}
    std::uint8_t readStatus() override {
        const auto status = static_cast<std::uint8_t>(statuses_[next_]);
        next_ = (next_ + 1) % statuses_.size();
        return status;
    }

private:
    std::string statuses_;
    std::size_t next_ = 0;
};

// Bytes that tile a short pattern from the input; a bare run of zeros when it gives none.
std::string tiled(FuzzedDataProvider& input, std::size_t size) {
    const std::string pattern = input.ConsumeRandomLengthString(maxPatternBytes);
    std::string bytes(size, '\0');
    if (pattern.empty()) return bytes;
    for (std::size_t i = 0; i < size; ++i) bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

std::string withHeader(const std::uint8_t* header, std::size_t headerSize, std::string pixels) {
    return std::string(reinterpret_cast<const char*>(header), headerSize) + pixels;
}

// A file's content: one of the exact sizes the readers tell modes by, a BMP with one of the
// system's headers, or any size; the exact ones sometimes a byte off either way.
std::string fileContent(FuzzedDataProvider& input) {
    const bool halfFrame = input.ConsumeBool();
    std::string bytes;
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            bytes = tiled(input, 3u * frameSize(halfFrame));
            break;
        case 1:
            bytes = tiled(input, 4u * frameSize(halfFrame));
            break;
        case 2:
            bytes = withHeader(monoBmpHeader(halfFrame).data(), monoHeaderSize,
                               tiled(input, frameSize(halfFrame)));
            break;
        case 3:
            bytes = withHeader(colourBmpHeader(halfFrame).data(), colourHeaderSize,
                               tiled(input, colourPictureSize(halfFrame)));
            break;
        default:
            return tiled(input, input.ConsumeIntegralInRange<std::size_t>(0, maxOddFileBytes));
    }
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            bytes.pop_back();
            break;
        case 1:
            bytes.push_back('\0');
            break;
        default:
            break;
    }
    return bytes;
}

// A name that the host holds as one file in the picture directory.
bool hostCanHoldFile(const std::string& cp437Name) {
    return cp437Name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string lowerCase(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

void putFiles(FuzzedDataProvider& input, const TestMachine& m, const std::string& baseName) {
    if (!std::filesystem::is_directory(m.pictureDir())) return;
    const int count = input.ConsumeIntegralInRange(0, maxFiles);
    for (int i = 0; i < count; ++i) {
        std::string name = baseName +
                           sequenceText(input.ConsumeIntegralInRange(0, maxSequenceNumber)) +
                           std::string(input.PickValueInArray(pictureKinds).extension);
        // Another letter case on the host must still be found.
        if (input.ConsumeBool()) name = lowerCase(name);
        const std::string content = fileContent(input);
        if (!hostCanHoldFile(name)) continue;
        std::ofstream(m.pictureDir() + "/" + utf8(name), std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
}

// Lines, runs of raw key bytes and single meaningful keys, up to the budget.
std::string typedInput(FuzzedDataProvider& input, const std::string& baseName) {
    std::string typed =
        input.ConsumeBool() ? baseName : input.ConsumeRandomLengthString(maxLineBytes);
    typed += '\r';
    while (typed.size() < maxTypedBytes && input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                typed += input.ConsumeRandomLengthString(maxLineBytes) + '\r';
                break;
            case 1:
                typed += input.ConsumeRandomLengthString(maxLineBytes);
                break;
            default:
                typed += input.PickValueInArray(meaningfulKeys);
                break;
        }
    }
    typed.resize(std::min(typed.size(), maxTypedBytes));
    return typed;
}

// The machine's files stay inside its own directory tree, whatever "..\" a typed name holds.
bool insideTree(const std::string& root, const std::string& hostPath) {
    const std::string normal = std::filesystem::path(hostPath).lexically_normal().string();
    return normal.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto program = input.ConsumeIntegralInRange<std::size_t>(0, std::size(programs) - 1);
    const bool withPictureDirectory = input.ConsumeIntegralInRange(0, 15) != 0;
    const bool simulatedCamera = input.ConsumeIntegralInRange(0, 3) == 0;

    TestMachine m(withPictureDirectory);
    const std::string root = std::filesystem::path(m.rootDir()).lexically_normal().string();
    m.files().fault = [root](const std::string& hostPath, pc::FileOp) {
        return insideTree(root, hostPath) ? 0 : errorCode::accessDenied;
    };

    const std::string baseName = input.ConsumeBool() ? "bild" : input.ConsumeRandomLengthString(12);
    putFiles(input, m, baseName);

    std::optional<pc::SimulatedCamera> camera;
    PatternPort port(input.ConsumeRandomLengthString(16));
    std::string typed = typedInput(input, baseName);
    if (program == captureIndex && simulatedCamera) {
        m.attach(camera.emplace(m.clock()));
        typed = affordable(std::move(typed), simulatedCameraPasses);
    } else {
        m.attach(port);
        if (program == captureIndex) typed = affordable(std::move(typed), patternPortPasses);
    }
    m.typeBytes(typed);

    m.run(programs[program]);
    return 0;
}
