// The end of standard input at every prompt of every program: it ends as a break does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piclib/machine.h"
#include "reliability_fixture.h"

using namespace reliability;

namespace {

// Pictures that lie in the directory before every run.
const std::vector<File>& earlierFiles() {
    // Built once and shared by all cases, so each run starts from the same bytes. The name alt has
    // both a picture and a film frame: the picture makes grey2bmp ask about overwriting, and the
    // pair makes the player ask which kind to play.
    static const std::vector<File> files = {
        {"grau00.3", greySeries(false, 1)},    {"grau01.3", greySeries(false, 2)},
        {"film00.4", filmFrame(false, 3)},     {"film01.4", filmFrame(false, 4)},
        {"alt00.BMP", singlePicture(true, 5)}, {"alt00.4", filmFrame(true, 6)},
    };
    return files;
}

struct Stored {
    std::string name;
    // A full single picture is 62 header bytes and one frame of 4096, so 4158; a half one is 62 +
    // 2048 = 2110. A full grey series is 3 * 4096 = 12288.
    std::size_t size;  // a whole file of its kind
};

// The rows fill these fields by position, so a new field belongs at the end with a default, or
// every row must change.
struct InputCase {
    const char* prompt;
    Program program;
    std::string typed;  // all the input there is
    // Compared as a suffix. The row with the wrong mode key starts its text with the echoed "x",
    // which shows that the prompt came a second time.
    std::string transcriptEnd;
    // Whether the run is left in graphics mode: the break does not switch back to text.
    bool graphics;
    std::vector<Stored> stored = {};  // written before the input ended
};

TEST(EndOfInput, EndsTheProgramWithTheBreakStatusAndKeepsWhatWasStored) {
    // clang-format off
    const InputCase cases[] = {
        {"capture: base name", capture, "", "Datei (max. 5 Zeichen) .: ", false},
        {"capture: picture mode", capture, "bild\n", "(H)alb- oder (V)ollbild : ", false},
        {"capture: picture mode asked again", capture, "bild\nx\n",
         "x\n(H)alb- oder (V)ollbild : ", false},
        {"capture: live view after a single picture", capture, "bild\nV\n ", "V\n", true,
         {{"bild00.BMP", 4158}}},
        {"capture: live view in the automatic mode", capture, "bild\nH\nÄx", "H\n", true,
         {{"bild00.BMP", 2110}, {"bild01.BMP", 2110}}},
        {"capture: store question of a grey series", capture, "bild\nV\n g", "V\n", true,
         {{"bild00.BMP", 4158}}},
        {"capture: store question after the self-timer", capture, "bild\nV\nv", "V\n", true},
        {"capture: live view after a dither series", capture, "bild\nV\n9", "V\n", true,
         {{"bild00.9", 36864}}},
        {"capture: end prompt", capture, "bild\nV\n gJE", "V\n", true,
         {{"bild00.BMP", 4158}, {"bild00.3", 12288}}},
        {"grey2bmp: base name", grey2bmp, "", "von welchen Dateien (NAME ohne Nummer): ", false},
        {"grey2bmp: overwrite question", grey2bmp, "alt\n", "Überschreiben ? ", false},
        {"grey2bmp: new output name", grey2bmp, "alt\nn", "Dateiname : ", false},
        {"grey2bmp: end prompt", grey2bmp, "grau\n", "grau\n", true,
         {{"grau00.BMP", 16502}, {"grau01.BMP", 16502}}},
        {"grey2film: base name", grey2film, "", "von welchen Dateien (NAME ohne Nummer): ", false},
        {"grey2film: end prompt", grey2film, "grau\n", "grau\n", true,
         {{"grau00.4", 16384}, {"grau01.4", 16384}}},
        {"player: base name", player, "", "Datei .................: ", false},
        {"player: kind question", player, "alt\n", "grau ..................: ", false},
        {"player: delay", player, "film\n", "\nVerzögerungszeit ......: ", false},
        {"player: delay after blank lines", player, "film\n  \n\n",
         "Verzögerungszeit ......:   \n\n", false},
        {"player: Enter after no files", player, "nichts\n", "Keine Dateien gefunden ", false},
        {"player: film", player, "film\n0\n", "0\n", true},
    };
    // clang-format on
    for (const InputCase& k : cases) {
        SCOPED_TRACE(k.prompt);
        TestMachine m;
        put(m, earlierFiles());
        // Taken after the files are put there and before the run, so that only the program's own
        // changes show up as differences.
        const Tree before = treeOf(m);
        type(m, k.typed);
        EXPECT_EQ(m.run(k.program.run), pc::breakStatus);
        EXPECT_TRUE(m.transcript().ends_with(k.transcriptEnd)) << m.transcript();
        EXPECT_EQ(m.vga().graphicsOn, k.graphics);

        // Not const: each file accounted for is struck off, first the earlier ones, then the
        // stored ones.
        Tree after = treeOf(m);
        for (const auto& [path, bytes] : before) {
            // An assertion, because at() below would throw for a missing path; it also ends the
            // test, so the remaining cases do not run.
            ASSERT_TRUE(after.contains(path)) << path << " is gone";
            EXPECT_TRUE(sameBytes(after.at(path), bytes)) << path;
            after.erase(path);
        }
        for (const Stored& s : k.stored) {
            const std::string path = "bilder/" + s.name;
            ASSERT_TRUE(after.contains(path)) << s.name << " is missing";
            EXPECT_EQ(after.at(path).size(), s.size) << s.name;
            after.erase(path);
        }
        // What is left was written without being listed. With "bild\nV\n g" the input ends at the
        // store question, so a bild00.3 would be reported here.
        EXPECT_TRUE(after.empty()) << "also written: " << names(after);
    }
}

}  // namespace
