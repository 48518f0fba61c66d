// Long and odd base names: kept whole through the chain, or refused without leaving the directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "piclib/machine.h"
#include "reliability_fixture.h"

using namespace reliability;

namespace {

bool holds(const TestMachine& m, const std::string& utf8Name, std::size_t size) {
    const std::string path = m.pictureDir() + "/" + utf8Name;
    return std::filesystem::is_regular_file(path) && std::filesystem::file_size(path) == size;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The longest base name that still makes a host file name of 255 bytes with "00.BMP".
const std::string longestName(249, 'n');

// Blanks, umlauts and long names are names like any other: capture stores under them, the
// converters and the player find the files again. The host keeps the names in UTF-8.
TEST(OddNames, GoThroughTheWholeChainAsTyped) {
    for (const std::string& name :
         {std::string("mein bild"), std::string(" x "), std::string("Bäume"), longestName}) {
        SCOPED_TRACE("\"" + name + "\"");
        TestMachine m;
        type(m, name + "\nV\n gJE\n");
        EXPECT_EQ(m.run(runCapture), 0) << m.transcript();
        EXPECT_TRUE(holds(m, name + "00.BMP", 4158));
        EXPECT_TRUE(holds(m, name + "00.3", 12288));

        type(m, name + "\n\n");
        EXPECT_EQ(m.run(runGrey2film), 0) << m.transcript();
        EXPECT_TRUE(holds(m, name + "00.4", 16384));

        // Both kinds are found, so the player asks which to play. The key that ends the film
        // stays unread, so each film runs on a machine of its own.
        for (const char* kind : {"j", "n"}) {
            TestMachine film;
            std::filesystem::copy(m.pictureDir(), film.pictureDir());
            type(film, name + "\n" + kind + "0\n");
            film.typeKeysAtMs(2500, " ");
            EXPECT_EQ(film.run(runPlayer), 0) << film.transcript();
            EXPECT_NE(film.transcript().find("grau ..................: "), std::string::npos);
        }

        type(m, name + "\nj\n");  // the single picture 00 is there: overwrite it
        EXPECT_EQ(m.run(runGrey2bmp), 0) << m.transcript();
        EXPECT_TRUE(holds(m, name + "00.BMP", 16502));
    }
}

// Umlauts are letters of the DOS file system: another case of the name finds the same files.
TEST(OddNames, UmlautsAreFoundWhateverTheirCaseAndStoredAsUtf8) {
    TestMachine m;
    type(m, "Bäume\nV\n gJE\n");
    EXPECT_EQ(m.run(runCapture), 0);
    EXPECT_TRUE(std::filesystem::exists(m.pictureDir() + "/B\xC3\xA4ume00.3"));
    type(m, "BÄUME\n\n");
    EXPECT_EQ(m.run(runGrey2film), 0) << m.transcript();
    EXPECT_TRUE(holds(m, "BÄUME00.4", 16384));
}

// A name whose file name the host cannot hold: too long for it (255 bytes at most, and an
// umlaut takes two), or with a slash, which no DOS name can hold and which is never taken for
// a separator. No file is found or made under it, here or anywhere else.
TEST(OddNames, NamesTheHostCannotHoldAreRefusedWithoutLeavingThePictureDirectory) {
    struct Case {
        const char* kind;
        std::string typed;
        std::string name;  // the base name the program works with
    };
    const Case cases[] = {
        {"255 characters", std::string(255, 'n'), std::string(255, 'n')},
        {"300 characters typed, 255 taken", std::string(300, 'n'), std::string(255, 'n')},
        {"130 umlauts", repeated("ä", 130), repeated("ä", 130)},
        {"a slash into a folder", "a/b", "a/b"},
        {"a slash out of the picture directory", "../x", "../x"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        TestMachine m;
        // Where the files would be if a slash were taken for a separator.
        std::filesystem::create_directory(m.pictureDir() + "/a");
        for (const char* extension : {"00.3", "00.4", "00.BMP"}) {
            writeFile(m.pictureDir() + "/a/b" + extension, greySeries(false, 1));
            writeFile(m.rootDir() + "/x" + extension, greySeries(false, 2));
        }
        const Tree before = treeOf(m);

        type(m, k.typed + "\nV\n ");
        EXPECT_EQ(m.run(runCapture), 3);
        expectReport(m.transcript(), 3, "storePicture", "..\\bilder\\" + k.name + "00.BMP");
        for (const Program& converter : {grey2bmp, grey2film}) {
            type(m, k.typed + "\n");
            EXPECT_EQ(m.run(converter.run), 3) << converter.name;
            expectReport(m.transcript(), 3, "open", "..\\bilder\\" + k.name + "00.3");
        }
        m.clearTranscript();
        type(m, k.typed + "\n\n");
        EXPECT_EQ(m.run(runPlayer), 0);
        EXPECT_TRUE(m.transcript().ends_with("Keine Dateien gefunden \n"));

        EXPECT_EQ(names(treeOf(m)), names(before));
    }
}

// A backslash is the DOS separator and stays one: a folder inside the picture directory is
// reached through it, and "..\" leads beside the picture directory, as it did on DOS.
TEST(OddNames, ABackslashSeparatesFoldersAsOnDos) {
    TestMachine m;
    std::filesystem::create_directory(m.pictureDir() + "/sub");
    type(m, "sub\\x\nV\n E\n");
    EXPECT_EQ(m.run(runCapture), 0) << m.transcript();
    EXPECT_TRUE(holds(m, "sub/x00.BMP", 4158));

    type(m, "..\\y\nV\n E\n");
    EXPECT_EQ(m.run(runCapture), 0) << m.transcript();
    EXPECT_TRUE(std::filesystem::exists(m.rootDir() + "/y00.BMP"));

    type(m, "nirgends\\z\nV\n ");
    EXPECT_EQ(m.run(runCapture), 3);
    expectReport(m.transcript(), 3, "storePicture", "..\\bilder\\nirgends\\z00.BMP");
}

}  // namespace
