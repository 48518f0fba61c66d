// The sensor port protocol: port traffic of the preset and the read-out, bit packing, capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "capture/sensor.h"
#include "piclib/frames.h"
#include "piclib/machine.h"
#include "piclib/testing/test_machine.h"
#include "tests/support.h"

using pc::testing::TestMachine;
using support::pixelBit;

namespace {

// Runs the preset, the read-out and the whole taking of a picture on a simulated machine and
// checks them from the far side of the parallel port. One device logs the raw accesses with their
// times, for order, counts and delays; the other answers as the sensor would, so that the address
// mapping can be held against a known scene. A test builds its machine first, attaches a device to
// it and then passes a callable to run; the log, the cell sets and the frame are examined once run
// has returned.
enum class Access : char { data = 'D', control = 'C', status = 'S' };

struct PortEvent {
    Access access;
    std::uint8_t value;
    std::uint64_t atUs;
    // Leaves atUs out, so an expected event can carry the time 0 whatever the clock showed; the
    // exposure test compares atUs by itself.
    bool operator==(const PortEvent& other) const {
        return access == other.access && value == other.value;
    }
};

// Records every access; the status line is scripted by the number of the read.
class RecordingPort final : public pc::ParallelDevice {
public:
    explicit RecordingPort(TestMachine& m) : clock_(m.clock()) { m.attach(*this); }
    void writeData(std::uint8_t value) override { record(Access::data, value); }
    void writeControl(std::uint8_t value) override { record(Access::control, value); }
    std::uint8_t readStatus() override {
        // The script gets the old value of reads, so the first read is number 0 and afterwards
        // reads holds the count.
        const std::uint8_t value = status(reads++);
        record(Access::status, value);
        return value;
    }

    std::vector<PortEvent> events;
    std::function<std::uint8_t(std::size_t)> status = [](std::size_t) { return 0xFF; };
    std::size_t reads = 0;

    // Without the control and status accesses the column and row bytes alternate, column first, in
    // the preset as in the read-out.
    std::vector<std::uint8_t> dataBytes() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& e : events) {
            if (e.access == Access::data) bytes.push_back(e.value);
        }
        return bytes;
    }

private:
    void record(Access access, std::uint8_t value) {
        events.push_back({access, value, clock_.nowUs()});
    }
    pc::Clock& clock_;
};

// The sensor as wired: it latches a column and a row from the data lines, remembers the cells
// that were preset, and answers with the bit of a scene given in the logical cell addresses.
// The read-out addresses are unscrambled here the plain way, bit by bit.
class SensorModel final : public pc::ParallelDevice {
public:
    explicit SensorModel(TestMachine& m) { m.attach(*this); }
    void writeData(std::uint8_t value) override { data_ = value; }
    void writeControl(std::uint8_t value) override {
        switch (value) {
            case 0x03:
                column_ = data_;
                break;
            case 0x0B:
                // Preset addresses arrive unscrambled, so the row comes straight from the data
                // lines and joins the column latched at the 0x03 before it. A cell preset twice
                // leaves one entry.
                preset.insert({column_, data_});
                break;
            case 0x00:
                column_ = data_;
                break;
            case 0x08:
                row_ = data_;
                break;
            default:
                break;
        }
    }
    std::uint8_t readStatus() override {
        // Both swaps undo themselves, because the bit that decides is not among the bits that
        // change. Column 0xBC has bit 2 set and gives 0xBF, while 0xBB has it clear and stays. Row
        // 0x01 has bit 1 clear and gives 0x00, while 0x02 stays.
        const int column = column_ & 0x04 ? column_ ^ 0x03 : column_;
        const int row = row_ & 0x02 ? row_ : row_ ^ 0x01;
        read.insert({column, row});
        // Bit 5 carries the cell; the other lines show noise that must not matter.
        return scene(column, row) ? 0xFF : 0x5F;
    }

    // Neighbouring cells differ often enough to show a mixed-up address: cell (0xBF, 0) gives
    // 1337, whose bits 2 and 3 make 0x08, so it is dark, but (0xBC, 0) gives 1316 with 0x04 and is
    // lit.
    std::function<bool(int column, int row)> scene = [](int column, int row) {
        return ((column * 7 + row * 3) & 0x0C) == 0x04 || row == column;
    };
    std::set<std::pair<int, int>> preset;
    std::set<std::pair<int, int>> read;

private:
    std::uint8_t data_ = 0;
    int column_ = 0;
    int row_ = 0;
};

struct Range {
    bool halfFrame;
    int firstRow;
    int lastRow;
    int cells;
};
// Both modes scan the 128 columns 0xBF down to 0x40, and both row limits are inclusive: 256 rows
// make 32768 cells, the 128 middle rows 16384.
constexpr Range ranges[] = {{false, 0x00, 0xFF, 32768}, {true, 0x40, 0xBF, 16384}};

std::function<int()> presetOnly(bool halfFrame) {
    return [halfFrame] {
        presetSensor(halfFrame);
        return 0;
    };
}

// The frame is captured by reference, so it must outlive the call to run, and the caller finds the
// picture in its own buffer.
std::function<int()> readOutOnly(Frame& frame, bool halfFrame) {
    return [&frame, halfFrame] {
        readSensor(frame, halfFrame);
        return 0;
    };
}

TEST(Sensor, PresetWritesFiveValuesPerCellOverTheRangeInScanOrder) {
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.halfFrame ? "half frame" : "full frame");
        TestMachine m;
        RecordingPort port(m);
        m.run(presetOnly(range.halfFrame));
        // A wrong count has to end the test here, since the slices of five below would reach past
        // the end of the log.
        ASSERT_EQ(port.events.size(), static_cast<std::size_t>(range.cells) * 5);
        std::size_t i = 0;
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = 0xBF; column >= 0x40; --column) {
                const std::vector<PortEvent> cell(port.events.begin() + static_cast<long>(i),
                                                  port.events.begin() + static_cast<long>(i + 5));
                const std::vector<PortEvent> expected = {
                    {Access::data, static_cast<std::uint8_t>(column), 0},
                    {Access::control, 0x03, 0},
                    {Access::data, static_cast<std::uint8_t>(row), 0},
                    {Access::control, 0x0B, 0},
                    {Access::control, 0x04, 0}};
                ASSERT_EQ(cell, expected) << "row " << row << " column " << column;
                i += 5;
            }
        }
    }
}

TEST(Sensor, FirstBytesOnTheDataLines) {
    struct Case {
        bool halfFrame;
        bool readOut;
        std::vector<std::uint8_t> first;
    };
    // Each cell sends two bytes. In the read-out column 0xBF has bit 2 set, so its two lowest bits
    // flip and it goes out as 0xBC; the fifth column, 0xBB, has bit 2 clear and goes out as it is,
    // which is why the first case runs to ten bytes. Row 0 has bit 1 clear and goes out as 1, row
    // 0x40 as 0x41. The preset sends plain addresses.
    const Case cases[] = {
        {false, true, {0xBC, 1, 0xBD, 1, 0xBE, 1, 0xBF, 1, 0xBB, 1}},
        {false, false, {0xBF, 0, 0xBE, 0, 0xBD, 0}},
        {true, true, {0xBC, 0x41, 0xBD, 0x41}},
        {true, false, {0xBF, 0x40, 0xBE, 0x40}},
    };
    for (const Case& c : cases) {
        TestMachine m;
        RecordingPort port(m);
        alignas(16) Frame frame{};
        m.run(c.readOut ? readOutOnly(frame, c.halfFrame) : presetOnly(c.halfFrame));
        const auto bytes = port.dataBytes();
        const std::vector<std::uint8_t> first(bytes.begin(),
                                              bytes.begin() + static_cast<long>(c.first.size()));
        EXPECT_EQ(first, c.first) << (c.halfFrame ? "half " : "full ")
                                  << (c.readOut ? "read-out" : "preset");
    }
}

TEST(Sensor, ReadOutMakesSixAccessesPerCellAndEndsOnTheLastCell) {
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.halfFrame ? "half frame" : "full frame");
        TestMachine m;
        RecordingPort port(m);
        alignas(16) Frame frame{};
        m.run(readOutOnly(frame, range.halfFrame));
        ASSERT_EQ(port.events.size(), static_cast<std::size_t>(range.cells) * 6);
        EXPECT_EQ(port.reads, static_cast<std::size_t>(range.cells));
        const Access pattern[] = {Access::data,    Access::control, Access::data,
                                  Access::control, Access::status,  Access::control};
        // The strobes for column and row, then the one after the status read. The index into them
        // restarts with each cell and stays below three, as the pattern has three control
        // accesses.
        const std::uint8_t controls[] = {0x00, 0x08, 0x04};
        for (std::size_t i = 0; i < port.events.size(); i += 6) {
            int control = 0;
            for (std::size_t k = 0; k < 6; ++k) {
                ASSERT_EQ(port.events[i + k].access, pattern[k]) << "access " << i + k;
                if (pattern[k] == Access::control) {
                    ASSERT_EQ(port.events[i + k].value, controls[control++]) << "access " << i + k;
                }
            }
        }
        // The last cell is column 0x40 of the last row; both go out unmapped.
        const auto bytes = port.dataBytes();
        // Column 0x40 has bit 2 clear and the last rows, 0xFF and 0xBF, have bit 1 set, so neither
        // swap applies.
        EXPECT_EQ(bytes[bytes.size() - 2], 0x40);
        EXPECT_EQ(bytes.back(), range.lastRow);
        // The swaps move columns within groups of four and rows within pairs, so the mapped bytes
        // keep to the scanned range. Columns and rows are mixed here, hence the wider of the two
        // ranges: 0x00 to 0xFF in a full frame, 0x40 to 0xBF in a half one.
        const auto [lowest, highest] = std::minmax_element(bytes.begin(), bytes.end());
        EXPECT_EQ(*lowest, std::min(0x40, range.firstRow));
        EXPECT_EQ(*highest, std::max(0xBF, range.lastRow));
    }
}

TEST(Sensor, StatusBitFivePacksMostSignificantBitFirst) {
    struct Case {
        const char* name;
        bool halfFrame;
        std::function<bool(std::size_t read)> bit;
        std::function<std::uint8_t(int byte)> expected;
    };
    const std::uint8_t firstEight[] = {1, 0, 1, 1, 0, 0, 0, 1};
    // Read r lands in byte r / 8, at bit 7 - r % 8. The first eight reads make 10110001, or 0xB1;
    // read 32767 is the lowest bit of byte 4095, and read 16383 that of byte 2047.
    const Case cases[] = {
        {"1,0,1,1,0,0,0,1", false, [&](std::size_t r) { return r < 8 && firstEight[r]; },
         [](int b) { return b == 0 ? 0xB1 : 0; }},
        {"first cell only", false, [](std::size_t r) { return r == 0; },
         [](int b) { return b == 0 ? 0x80 : 0; }},
        {"last cell only", false, [](std::size_t r) { return r == 32767; },
         [](int b) { return b == 4095 ? 0x01 : 0; }},
        {"always set", false, [](std::size_t) { return true; }, [](int) { return 0xFF; }},
        {"always clear", false, [](std::size_t) { return false; }, [](int) { return 0x00; }},
        {"half frame, always set", true, [](std::size_t) { return true; },
         [](int b) { return b < 2048 ? 0xFF : 0xA5; }},
        {"half frame, last cell only", true, [](std::size_t r) { return r == 16383; },
         [](int b) { return b == 2047  ? 0x01
                            : b < 2048 ? 0
                                       : 0xA5; }},
    };
    for (const Case& c : cases) {
        TestMachine m;
        RecordingPort port(m);
        // Every other status line wanders, so only bit 5 can make the difference.
        port.status = [&](std::size_t r) {
            const auto noise = static_cast<std::uint8_t>(r * 37 + 11);
            // Bit 5 must be forced both ways because the noise sets it too: read 1 gives 48, or
            // 0x30, which a clear cell turns into 0x10.
            return static_cast<std::uint8_t>(c.bit(r) ? noise | 0x20 : noise & ~0x20);
        };
        alignas(16) Frame frame{};
        // The fill tells untouched bytes from written zeros: a half frame must leave everything
        // from byte 2048 on at 0xA5, a full frame must overwrite it all, dark cells included.
        std::memset(frame, 0xA5, sizeof frame);
        m.run(readOutOnly(frame, c.halfFrame));
        for (int b = 0; b < frameBufferSize; ++b) {
            ASSERT_EQ(frame[b], c.expected(b)) << c.name << ", byte " << b;
        }
    }
}

// The frame shows the scene upright: pixel p of frame row i is column 0xBF - p of row i, or of
// row i + 0x40 in a half frame; the read-out visits exactly the cells the preset wrote.
TEST(Sensor, PictureShowsTheSceneAndReadsExactlyThePresetCells) {
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.halfFrame ? "half frame" : "full frame");
        TestMachine m;
        SensorModel sensor(m);
        alignas(16) Frame frame{};
        m.run([&] {
            presetSensor(range.halfFrame);
            readSensor(frame, range.halfFrame);
            return 0;
        });
        for (int i = 0; i <= range.lastRow - range.firstRow; ++i) {
            for (int p = 0; p < frameWidth; ++p) {
                // Pixel 0 is column 0xBF and pixel 127 column 0x40, so a read-out that stored the
                // raw port addresses would fail here.
                ASSERT_EQ(pixelBit(frame, i, p), sensor.scene(0xBF - p, i + range.firstRow))
                    << "row " << i << " pixel " << p;
            }
        }
        // Equal sets alone would also hold if both were empty, so the size has to match as well.
        // Repeated visits don't show in a set; the access counts of the other tests catch those.
        EXPECT_EQ(sensor.read, sensor.preset);
        EXPECT_EQ(sensor.preset.size(), static_cast<std::size_t>(range.cells));
    }
}

TEST(Sensor, TakePictureWaitsTheExposureBetweenPresetAndReadOut) {
    const std::uint16_t exposures[] = {0, 37, 65535};
    for (std::uint16_t exposureMs : exposures) {
        TestMachine m;
        RecordingPort port(m);
        alignas(16) Frame frame{};
        m.run([&] {
            takePicture(frame, exposureMs, false);
            return 0;
        });
        // Five accesses per cell for the preset and six for the read-out, so the preset ends at
        // index 32768 * 5 - 1.
        ASSERT_EQ(port.events.size(), 32768u * 11);
        const PortEvent& lastPreset = port.events[32768 * 5 - 1];
        const PortEvent& firstRead = port.events[32768 * 5];
        EXPECT_EQ(lastPreset.atUs, 0u);
        // The simulated clock stands still during port traffic, so the whole read-out carries the
        // exposure as its time: 37 ms gives 37000 us. The product is formed in 64 bits, and 65535
        // is the largest exposure the type holds.
        EXPECT_EQ(firstRead.atUs, exposureMs * 1000ull) << exposureMs;
        EXPECT_EQ(port.events.back().atUs, exposureMs * 1000ull);
    }
}

// The read-out is corrected before takePicture returns: trim first, then the gap.
TEST(Sensor, TakePictureReturnsTheCorrectedPicture) {
    TestMachine m;
    SensorModel sensor(m);
    // Bottom row: pixel 63 and the right half lit, pixels 59 and 60 dark.
    sensor.scene = [](int column, int row) { return row == 0 && column <= 0x80; };
    alignas(16) Frame frame{};
    // None of this fill may survive: the rows after the first are dark in the scene and must come
    // back as zeros.
    std::memset(frame, 0xA5, sizeof frame);
    m.run([&] {
        takePicture(frame, 0, false);
        return 0;
    });
    for (int p = 0; p < frameWidth; ++p) {
        if (p == 66) continue;  // left to chance
        // Columns 0x80 down to 0x40 are pixels 63 to 127, so pixels 63 to 65 are lit in the scene
        // and only the correction can have darkened them.
        EXPECT_EQ(pixelBit(frame, 0, p), p >= 67) << "pixel " << p;
    }
    EXPECT_TRUE(std::all_of(frame + frameRowBytes, frame + frameBufferSize,
                            [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
