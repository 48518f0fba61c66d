// Tests of the simulated camera: its cells, their wiring and the scene in front of them.
#include "piclib/host/simulated_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

class FakeClock final : public pc::Clock {
public:
    std::uint64_t nowUs() override { return us; }
    void sleepUntilUs(std::uint64_t deadlineUs) override { us = std::max(us, deadlineUs); }
    std::uint64_t us = 0;
};

// The capture program's side of the port, written out here on its own: scan order, strobe
// patterns and the read-out's address maps.
constexpr std::uint16_t pixelsPerRow = 128;
constexpr std::uint8_t pixelBit = 0x20;

unsigned columnOfPixel(unsigned pixel) {
    return 0xBF - pixel;
}
unsigned columnMap(unsigned column) {
    return (column & 4) ? column ^ 3 : column;
}
unsigned rowMap(unsigned row) {
    return (row & 2) ? row : row ^ 1;
}

struct Rows {
    unsigned first;
    unsigned last;
    unsigned count() const { return last - first + 1; }
};
constexpr Rows fullFrame{0, 255};
constexpr Rows halfFrame{0x40, 0xBF};

using Row = std::array<bool, pixelsPerRow>;
using Picture = std::vector<Row>;  // picture row 0 holds the first row address

void preset(pc::ParallelDevice& camera, Rows rows) {
    for (unsigned row = rows.first; row <= rows.last; ++row) {
        for (unsigned pixel = 0; pixel < pixelsPerRow; ++pixel) {
            camera.writeData(static_cast<std::uint8_t>(columnOfPixel(pixel)));
            camera.writeControl(0x03);
            camera.writeData(static_cast<std::uint8_t>(row));
            camera.writeControl(0x0B);
            camera.writeControl(0x04);
        }
    }
}

enum class Addresses { mapped, asPreset };

Picture readOut(pc::ParallelDevice& camera, Rows rows, Addresses addresses = Addresses::mapped) {
    const bool mapped = addresses == Addresses::mapped;
    Picture picture(rows.count());
    for (unsigned row = rows.first; row <= rows.last; ++row) {
        for (unsigned pixel = 0; pixel < pixelsPerRow; ++pixel) {
            const unsigned column = columnOfPixel(pixel);
            camera.writeData(static_cast<std::uint8_t>(mapped ? columnMap(column) : column));
            camera.writeControl(0x00);
            camera.writeData(static_cast<std::uint8_t>(mapped ? rowMap(row) : row));
            camera.writeControl(0x08);
            picture[row - rows.first][pixel] = (camera.readStatus() & pixelBit) != 0;
            camera.writeControl(0x04);
        }
    }
    return picture;
}

// A picture from a camera of its own whose exposure is centred on midUs, so that pictures of
// different exposures see the ball in the same place.
constexpr std::uint64_t sceneUs = 10'000'000;

Picture expose(unsigned exposureMs, Rows rows, std::uint64_t midUs = sceneUs,
               Addresses addresses = Addresses::mapped) {
    FakeClock clock;
    pc::SimulatedCamera camera(clock);
    clock.us = midUs - exposureMs * std::uint64_t{500};
    preset(camera, rows);
    clock.us = midUs + exposureMs * std::uint64_t{500};
    return readOut(camera, rows, addresses);
}

bool nearSeam(unsigned pixel) {
    return pixel >= 62 && pixel <= 65;
}

double litFraction(const Picture& picture) {
    unsigned lit = 0;
    for (const Row& row : picture) {
        for (bool bit : row) {
            lit += bit ? 1 : 0;
        }
    }
    return static_cast<double>(lit) / static_cast<double>(picture.size() * pixelsPerRow);
}

// The rows that the ball crosses, in whole groups of four as the row map keeps them.
constexpr Rows ballRows{84, 107};

bool onBallRow(unsigned row) {
    return row >= ballRows.first && row <= ballRows.last;
}

// Pixels unlike their two neighbours, which agree with each other: along a row and along a
// column, away from the seam, the ball and the fine detail in the bottom rows. A smooth scene
// shows hardly any.
constexpr unsigned fineDetailRows = 56;

struct Specks {
    unsigned inRows = 0;
    unsigned inColumns = 0;
};

Specks specks(const Picture& picture, Rows rows) {
    Specks found;
    for (unsigned i = 1; i + 1 < rows.count(); ++i) {
        if (rows.first + i < fineDetailRows || onBallRow(rows.first + i)) {
            continue;
        }
        for (unsigned p = 1; p + 1 < pixelsPerRow; ++p) {
            if (p >= 60 && p <= 67) {
                continue;
            }
            const bool bit = picture[i][p];
            if (picture[i][p - 1] == picture[i][p + 1] && picture[i][p - 1] != bit) {
                ++found.inRows;
            }
            if (picture[i - 1][p] == picture[i + 1][p] && picture[i - 1][p] != bit) {
                ++found.inColumns;
            }
        }
    }
    return found;
}

TEST(SimulatedCameraTest, LongerExposuresLightMoreCellsAndDarkenNone) {
    for (Rows rows : {fullFrame, halfFrame}) {
        SCOPED_TRACE(rows.count());
        Picture shorter = expose(0, rows);
        for (unsigned exposureMs : {10u, 30u, 71u, 100u, 139u, 300u, 1000u, 3000u}) {
            SCOPED_TRACE(exposureMs);
            const Picture longer = expose(exposureMs, rows);
            EXPECT_GT(litFraction(longer), litFraction(shorter));
            for (unsigned i = 0; i < rows.count(); ++i) {
                for (unsigned p = 0; p < pixelsPerRow; ++p) {
                    if (!nearSeam(p) && shorter[i][p]) {
                        ASSERT_TRUE(longer[i][p]) << "row " << i << " pixel " << p;
                    }
                }
            }
            shorter = longer;
        }
    }
}

TEST(SimulatedCameraTest, UsualExposuresRunFromMostlyDarkToMostlyWhite) {
    struct Case {
        Rows rows;
        unsigned exposureMs;
        double minLit;
        double maxLit;
    };
    // The scans alone take a third of a second for a full picture, so even 0 ms lights the
    // brightest; a half picture's scans take half as long, so it needs about 90 ms more.
    const Case cases[] = {
        {fullFrame, 0, 0.05, 0.35},   {fullFrame, 10, 0.05, 0.35},   {fullFrame, 100, 0.35, 0.65},
        {fullFrame, 1000, 0.8, 0.99}, {halfFrame, 0, 0.01, 0.1},     {halfFrame, 100, 0.1, 0.35},
        {halfFrame, 190, 0.35, 0.65}, {halfFrame, 1000, 0.8, 0.999},
    };
    for (const Case& c : cases) {
        const double lit = litFraction(expose(c.exposureMs, c.rows));
        EXPECT_GE(lit, c.minLit) << c.exposureMs << " ms, " << c.rows.count() << " rows";
        EXPECT_LE(lit, c.maxLit) << c.exposureMs << " ms, " << c.rows.count() << " rows";
    }
}

// A full picture's series at the start values shows each grey broadly; a half picture, which
// sees only the middle of the scene with shorter scans, still shows each.
TEST(SimulatedCameraTest, DefaultGreySeriesFindsAllFourLevels) {
    struct Case {
        Rows rows;
        double minShare;
    };
    for (const auto [rows, minShare] : {Case{fullFrame, 0.15}, Case{halfFrame, 0.03}}) {
        const Picture series[] = {expose(71, rows), expose(100, rows), expose(139, rows)};
        std::array<unsigned, 4> pixelsOfLevel{};
        for (unsigned i = 0; i < rows.count(); ++i) {
            for (unsigned p = 0; p < pixelsPerRow; ++p) {
                const unsigned level = series[0][i][p]   ? 3
                                       : series[1][i][p] ? 2
                                       : series[2][i][p] ? 1
                                                         : 0;
                ++pixelsOfLevel[level];
            }
        }
        for (unsigned level = 0; level < 4; ++level) {
            EXPECT_GE(pixelsOfLevel[level], minShare * rows.count() * pixelsPerRow)
                << "level " << level << ", " << rows.count() << " rows";
        }
    }
}

TEST(SimulatedCameraTest, OnlyPresetCellsCanReadSet) {
    FakeClock clock;
    pc::SimulatedCamera camera(clock);
    preset(camera, halfFrame);
    clock.waitMs(3000);
    const Picture picture = readOut(camera, fullFrame);
    for (unsigned i = 0; i < fullFrame.count(); ++i) {
        if (i < halfFrame.first || i > halfFrame.last) {
            EXPECT_EQ(picture[i], Row{}) << "row " << i;
        }
    }
    const Picture preset(picture.begin() + halfFrame.first, picture.begin() + halfFrame.last + 1);
    EXPECT_GT(litFraction(preset), 0.8);
}

TEST(SimulatedCameraTest, PresetChargesTheCellsAfresh) {
    FakeClock clock;
    pc::SimulatedCamera camera(clock);
    preset(camera, fullFrame);
    clock.waitMs(3000);
    EXPECT_GT(litFraction(readOut(camera, fullFrame)), 0.8);
    preset(camera, fullFrame);
    EXPECT_LT(litFraction(readOut(camera, fullFrame)), 0.35);
}

// The cells lie scrambled; the read-out's maps put them back in order, and without them the
// smooth scene comes out speckled. Each address then reaches the cell that the maps would have
// sent it to; that cell is read a row or a few columns earlier or later in the scan, so it is
// compared with pictures of a little less and a little more exposure. The ball is left out: read
// out of its turn, a cell sees it a fraction of a millisecond elsewhere.
TEST(SimulatedCameraTest, ReadOutWithoutTheAddressMapsIsScrambled) {
    for (Rows rows : {fullFrame, halfFrame}) {
        SCOPED_TRACE(rows.count());
        const Picture scrambled = expose(100, rows, sceneUs, Addresses::asPreset);
        const Specks smooth = specks(expose(100, rows), rows);
        const Specks speckled = specks(scrambled, rows);
        EXPECT_LT(5 * smooth.inRows, speckled.inRows);
        EXPECT_LT(5 * smooth.inColumns, speckled.inColumns);

        const Picture shorter = expose(98, rows);
        const Picture longer = expose(102, rows);
        for (unsigned i = 0; i < rows.count(); ++i) {
            const unsigned cellRow = rowMap(rows.first + i) - rows.first;
            if (onBallRow(rows.first + i)) {
                continue;
            }
            for (unsigned p = 0; p < pixelsPerRow; ++p) {
                const unsigned cellPixel = columnOfPixel(columnMap(columnOfPixel(p)));
                if (nearSeam(p) || nearSeam(cellPixel)) {
                    continue;
                }
                if (scrambled[i][p]) {
                    EXPECT_TRUE(longer[cellRow][cellPixel]) << "row " << i << " pixel " << p;
                } else {
                    EXPECT_FALSE(shorter[cellRow][cellPixel]) << "row " << i << " pixel " << p;
                }
            }
        }
    }
}

TEST(SimulatedCameraTest, EqualTimesGiveEqualPicturesAndTheSceneMoves) {
    const Picture first = expose(100, fullFrame);
    EXPECT_EQ(expose(100, fullFrame), first);  // the seam's unreliable cells included
    const Picture later = expose(100, fullFrame, sceneUs + 1'000'000);
    unsigned changed = 0;
    for (unsigned i = 0; i < fullFrame.count(); ++i) {
        for (unsigned p = 0; p < pixelsPerRow; ++p) {
            changed += !nearSeam(p) && first[i][p] != later[i][p] ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 200u);
}

// A held scene looks the same whenever it is taken; only the seam's unreliable cells differ.
TEST(SimulatedCameraTest, AHeldSceneIsTheSameAtAnyTime) {
    const auto heldPicture = [](std::uint64_t startUs) {
        FakeClock clock;
        pc::SimulatedCamera camera(clock, std::make_unique<pc::StudioScene>(sceneUs / 1000));
        clock.us = startUs;
        preset(camera, fullFrame);
        clock.us += 100'000;
        return readOut(camera, fullFrame);
    };
    const Picture first = heldPicture(sceneUs);
    const Picture later = heldPicture(sceneUs + 1'234'000);
    unsigned changed = 0;
    unsigned lit = 0;
    for (unsigned i = 0; i < fullFrame.count(); ++i) {
        for (unsigned p = 0; p < pixelsPerRow; ++p) {
            changed += !nearSeam(p) && first[i][p] != later[i][p] ? 1 : 0;
            lit += first[i][p] ? 1 : 0;
        }
    }
    EXPECT_EQ(changed, 0u);
    EXPECT_GT(lit, 0u);
}

// Beside the seam, cells with too little light read set at random; their neighbours do not.
TEST(SimulatedCameraTest, SeamCellsReadSetAtRandomWhereDark) {
    const Picture picture = expose(0, fullFrame);
    const Picture later = expose(0, fullFrame, sceneUs + 3'000);
    unsigned darkCells = 0;
    unsigned setCells = 0;
    unsigned changedCells = 0;
    for (unsigned i = 0; i < fullFrame.count(); ++i) {
        const Row& row = picture[i];
        bool dark = true;
        for (unsigned p = 58; p <= 69; ++p) {
            dark = dark && (nearSeam(p) || (!row[p] && !later[i][p]));
        }
        if (!dark) {
            continue;
        }
        for (unsigned p = 62; p <= 65; ++p) {
            ++darkCells;
            setCells += row[p] ? 1 : 0;
            changedCells += row[p] != later[i][p] ? 1 : 0;
        }
    }
    ASSERT_GT(darkCells, 200u);
    EXPECT_GT(setCells, darkCells / 4);
    EXPECT_LT(setCells, darkCells * 3 / 4);
    EXPECT_GT(changedCells, darkCells / 4);
}

// The ball rolls along its rows. Watched over time, each pixel of that row sees the same
// pattern pass, later by the distance in the scene; across the seam that distance is five
// pixels more than the pixel numbers say.
TEST(SimulatedCameraTest, RightHalfSeesTheSceneFivePixelsFurtherRight) {
    constexpr std::uint64_t crossingUs = 12'000'000;  // the ball enters at the left every 4 s
    constexpr Rows pathRows{96, 99};                  // the maps keep to groups of four rows
    constexpr unsigned samples = 2000;                // one picture every 2 ms
    std::vector<Row> rowOverTime;
    for (unsigned j = 0; j < samples; ++j) {
        rowOverTime.push_back(expose(280, pathRows, crossingUs + j * 2000)[0]);
    }
    // The delay, in samples, at which pixel q best repeats what pixel p saw.
    auto delay = [&](unsigned p, unsigned q) {
        unsigned best = 0;
        unsigned bestMatches = 0;
        for (unsigned lag = 0; lag < samples / 4; ++lag) {
            unsigned matches = 0;
            for (unsigned j = 0; j + lag < samples; ++j) {
                matches += rowOverTime[j][p] == rowOverTime[j + lag][q] ? 1 : 0;
            }
            if (matches > bestMatches) {
                best = lag;
                bestMatches = matches;
            }
        }
        return static_cast<double>(best);
    };
    const double fivePixels = delay(51, 56);
    ASSERT_GT(fivePixels, 20);
    EXPECT_NEAR(delay(56, 61), fivePixels, 0.1 * fivePixels);
    EXPECT_NEAR(delay(61, 66), 2 * fivePixels, 0.1 * fivePixels);
    EXPECT_NEAR(delay(66, 71), fivePixels, 0.1 * fivePixels);
}

}  // namespace

// A scene of its own in front of the real wiring: an "F" of full light on black, across the
// seam, shows in the picture where the scene has it, the right half five scene columns on.
class LetterScene final : public pc::CameraScene {
public:
    static bool inLetter(int x, int y) {
        const bool stem = x >= 20 && x < 40 && y >= 40 && y < 200;
        const bool top = x >= 20 && x < 110 && y >= 180 && y < 200;
        const bool middle = x >= 20 && x < 80 && y >= 110 && y < 126;
        return stem || top || middle;
    }
    double stillLight(int x, int y) const override { return inLetter(x, y) ? 1.0 : 0.0; }
    std::optional<double> movingLight(int, int, std::uint64_t) override { return std::nullopt; }
};

TEST(SimulatedCameraTest, AScenePutInFrontShowsWhereItsLightFalls) {
    FakeClock clock;
    pc::SimulatedCamera camera(clock, std::make_unique<LetterScene>());
    preset(camera, fullFrame);
    clock.us += 1000;
    const Picture picture = readOut(camera, fullFrame);
    for (unsigned row = 0; row < fullFrame.count(); ++row) {
        for (unsigned p = 0; p < pixelsPerRow; ++p) {
            if (nearSeam(p)) continue;
            const int x = static_cast<int>(p < 64 ? p : p + 5);
            ASSERT_EQ(picture[row][p], LetterScene::inLetter(x, static_cast<int>(row)))
                << "row " << row << ", pixel " << p;
        }
    }
}
