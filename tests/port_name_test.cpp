// The camera's port as a user names it, the kernel's list of ports, and the watch for a port on
// which no camera answers.
#include <gtest/gtest.h>

#include <vector>

#include "piclib/host/answer_watch.h"
#include "piclib/host/kernel_ports.h"
#include "piclib/host/port_name.h"
#include "tests/port_tree.h"

namespace {

using Kind = pc::PortName::Kind;

// Each row pairs a text with what parsePortName must make of it: 0x or 0X starts an I/O base, a
// bare or parport-prefixed decimal is a port number, and a path is kept whole as the device. For a
// refused text the kind, value and device are fillers that the loop does not compare.
TEST(PortName, TheFormsOfAName) {
    struct Case {
        const char* text;
        bool valid;
        Kind kind;
        unsigned value;
        const char* device;
    };
    const Case cases[] = {
        {"0x378", true, Kind::base, 0x378, ""},
        {"0XDC00", true, Kind::base, 0xDC00, ""},
        {"1", true, Kind::number, 1, ""},
        {"parport12", true, Kind::number, 12, ""},
        {"/dev/parport1", true, Kind::device, 0, "/dev/parport1"},
        {"simulated", true, Kind::simulated, 0, ""},
        {"", false, Kind::base, 0, ""},
        {"0x", false, Kind::base, 0, ""},
        {"0x10000", false, Kind::base, 0, ""},  // beyond the 16 bits of an I/O address
        {"0x37g", false, Kind::base, 0, ""},
        {"-1", false, Kind::base, 0, ""},
        {"parport", false, Kind::base, 0, ""},
        {"lpt1", false, Kind::base, 0, ""},
        {"dev/parport0", false, Kind::base, 0, ""},
        {"Simulated", false, Kind::base, 0, ""},
    };
    for (const auto& row : cases) {
        const auto name = pc::parsePortName(row.text);
        // Stops the test on a valid form that was refused; otherwise the continue below would pass
        // over that row without a word.
        ASSERT_EQ(name.has_value(), row.valid) << row.text;
        if (!name) continue;
        EXPECT_EQ(name->kind, row.kind) << row.text;
        EXPECT_EQ(name->value, row.value) << row.text;
        EXPECT_EQ(name->device, row.device) << row.text;
    }
}

// takePortOption splits the words into the port's value and the rest, then portInForce chooses
// between that value, the variable and the base 0x278. Both spellings of the option end up as the
// same namedBy: --port=simulated is reported as --port simulated.
TEST(PortName, TheOptionBeatsTheVariableAndNeitherMeansTheBuiltInBase) {
    struct Case {
        std::vector<const char*> arguments;
        const char* variable;
        const char* inForce;  // describePort of the name in force, or what named no port
        const char* namedBy;
        std::vector<const char*> rest;
    };
    const Case cases[] = {
        {{}, nullptr, "0x278", "", {}},
        {{}, "", "0x278", "", {}},  // an empty variable is as good as none
        {{}, "0x378", "0x378", "BITCAM_PORT=0x378", {}},
        {{"--port", "1"}, "0x378", "parport1", "--port 1", {}},
        {{"--port=simulated", "--help"}, nullptr, "simulated", "--port simulated", {"--help"}},
        {{"--version", "--port", "/dev/parport2"}, nullptr, "/dev/parport2", "--port /dev/parport2",
         {"--version"}},
        {{"--port", "0x1", "--port", "2"}, nullptr, "parport2", "--port 2", {}},  // the last
        {{"--portable"}, nullptr, "0x278", "", {"--portable"}},
        {{}, "lpt2", "BITCAM_PORT=lpt2", "", {}},
        {{"--port", "nowhere"}, nullptr, "--port nowhere", "", {}},
    };
    for (const auto& row : cases) {
        const auto option = pc::takePortOption(row.arguments);
        EXPECT_FALSE(option.valueMissing);
        EXPECT_EQ(option.rest, row.rest) << row.inForce;
        const auto port = pc::portInForce(option.value, row.variable, 0x278);
        if (port.name) {
            EXPECT_EQ(pc::describePort(*port.name), row.inForce);
            EXPECT_EQ(port.name->namedBy, row.namedBy);
        } else {
            // A name that cannot be read does not fall back to 0x278: for lpt2 there is no name,
            // and given holds BITCAM_PORT=lpt2.
            EXPECT_EQ(port.given, row.inForce);
        }
    }
    const std::vector<const char*> cutOff = {"--help", "--port"};
    EXPECT_TRUE(pc::takePortOption(cutOff).valueMissing);
}

TEST(KernelPorts, EachPortWithItsBaseModesAndHolders) {
    support::PortTree machine;
    // The ports are laid out of order and expected back by number, so parport0 comes first. The
    // first figure of base-addr is the base: 56320 is 0xdc00, and 888 below is 0x378.
    machine.addPort("parport1", "56320\t56328\n", {"ppdev0"}, "PCSPP,TRISTATE,EPP\n");
    machine.addPort("parport0", "888\t1912\n", {"lp", "ppdev1"});
    // A port whose base cannot be read stays in the list, without a base; the entry default is
    // left out, which makes three ports out of four entries.
    machine.addPort("parport2", "");
    machine.addPort("default", "");
    const auto ports = pc::kernelPorts((machine.root() / "proc").string());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].number, 0);
    EXPECT_EQ(ports[0].base, 0x378u);
    EXPECT_EQ(ports[0].modes, "PCSPP,TRISTATE");
    // addPort also writes a file devices/active, which must not turn up as a holder.
    EXPECT_EQ(ports[0].holders, (std::vector<std::string>{"lp", "ppdev1"}));
    EXPECT_EQ(ports[1].base, 0xdc00u);
    EXPECT_EQ(ports[1].modes, "PCSPP,TRISTATE,EPP");
    EXPECT_EQ(ports[2].base, std::nullopt);
    EXPECT_TRUE(ports[2].holders.empty());
    EXPECT_EQ(pc::portAtBase(ports, 0xdc00)->number, 1);
    EXPECT_EQ(pc::portAtBase(ports, 0x278), nullptr);
}

// Status lines that give a scripted series of values, then the last one for ever.
class ScriptedLines final : public pc::ParallelDevice {
public:
    // values must hold at least one entry, because readStatus clamps to the last one.
    explicit ScriptedLines(std::vector<std::uint8_t> values) : values_(std::move(values)) {}
    void writeData(std::uint8_t) override {}
    void writeControl(std::uint8_t) override {}
    std::uint8_t readStatus() override {
        // Past the end the index stays on the last value: with four values, the fifth read and
        // those after it repeat the fourth.
        const std::uint8_t value = values_[std::min(next_, values_.size() - 1)];
        ++next_;
        return value;
    }

private:
    std::vector<std::uint8_t> values_;
    std::size_t next_ = 0;
};

// The watch hands on the status bytes and calls back a single time, once the bit 0x20 has kept one
// level for 128 * 256 = 32768 reads. One early change silences it for the run: in the last row the
// reads from the fourth on are all 0x20, nearly three pictures' worth, and still nothing is said.
TEST(AnswerWatch, SaysOnceWhenAWholePictureReadsOneLevel) {
    constexpr int fullPicture = 128 * 256;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> lines;
        int reads;
        int saidAfter;  // the read after which it spoke, 0 for never
    };
    const Case cases[] = {
        {"stuck high", {0x7F}, 3 * fullPicture, fullPicture},
        {"stuck low, other lines moving", {0x00, 0x10, 0x48, 0x00}, 3 * fullPicture, fullPicture},
        {"a picture short of one", {0x7F}, fullPicture - 1, 0},
        {"the pixel bit changes once", {0x20, 0x20, 0x00, 0x20}, 3 * fullPicture, 0},
    };
    for (const auto& row : cases) {
        ScriptedLines lines(row.lines);
        std::vector<std::pair<int, std::uint8_t>> said;
        int reads = 0;
        // The callback captures reads by reference, and the loop below counts in that same
        // variable from 1, so said records the number of the read during which the watch spoke.
        pc::AnswerWatch watch(lines, [&](std::uint8_t status) { said.push_back({reads, status}); });
        for (reads = 1; reads <= row.reads; ++reads) {
            EXPECT_EQ(watch.readStatus(), row.lines[std::min<std::size_t>(reads - 1, row.lines.size() - 1)])
                << row.what;
        }
        if (row.saidAfter == 0) {
            EXPECT_TRUE(said.empty()) << row.what;
        } else {
            ASSERT_EQ(said.size(), 1u) << row.what;
            EXPECT_EQ(said[0].first, row.saidAfter) << row.what;
            EXPECT_EQ(said[0].second, row.lines.back()) << row.what;
        }
    }
}

}  // namespace
