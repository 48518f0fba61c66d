// bitcam-export given bad files, bad folders and bad calls: a message naming the file and the
// reason, the status, the other files still exported, and no file left behind.
#include <gtest/gtest.h>

#include "exporter_fixture.h"

namespace {

using namespace exporter_test;

// Sets up a folder of small made-up files, runs the exporter in it and compares the exit status,
// the printed text and the folder's listing with exact values. Because whole listings are
// compared, a half-written or temporary file left behind shows as an extra name. Where a listing
// from before the run is the yardstick, it is taken after the inputs are in place. The tests share
// goodSeries, three half frames of 2048 bytes, as the input with nothing wrong in it. The last
// test calls runExport itself, to hand it an output stream that fails.
const Bytes goodSeries = noise(6144, 7);

// The PNG signature followed by zeros. Under a .BMP name the size passes, so the refusal has to
// come from the content; under a .png name the same bytes are refused for the extension.
Bytes pngFile() {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.resize(2110);  // the size of a single picture, but no BMP
    return file;
}

// Offset 38 is the low byte of the BMP header's horizontal resolution. Size and "BM" mark stay
// right, so only a comparison of the header itself can tell this file from the camera's.
Bytes otherBmp() {
    Bytes file = singlePicture(true, 8);
    file[38] = 0x13;  // a resolution the suite never writes: another program's picture
    return file;
}

TEST(ExporterInput, BadFilesAreNamedWithTheReasonAndTheOthersStillExported) {
    struct Case {
        const char* what;
        const char* name;
        std::optional<Bytes> content;  // none: the file is missing
        const char* message;
    };
    // 6143 bytes, one less than a half-frame series; the message quotes this number, as it does
    // the 2109 of the short picture below.
    const Bytes shortSeries(goodSeries.begin(), goodSeries.end() - 1);
    const Bytes foreignBmp = otherBmp();
    Bytes shortBmp = singlePicture(true, 8);
    shortBmp.pop_back();
    const Case cases[] = {
        {"missing", "weg00.3", std::nullopt, "weg00.3: file not found"},
        {"empty", "leer00.4", Bytes{}, "leer00.4: the file is empty"},
        {"one byte short", "kurz00.3", shortSeries,
         "kurz00.3: 6143 bytes are no grey series: a grey series has 6144 bytes (half frames) or "
         "12288 (full frames)"},
        {"one byte short picture", "kurz00.BMP", shortBmp,
         "kurz00.BMP: 2109 bytes are no picture of the camera: a single picture has 2110 or 4158 "
         "bytes, a 16-colour picture 8310 or 16502"},
        {"foreign, no BMP", "fremd00.BMP", pngFile(), "fremd00.BMP: no BMP file"},
        {"foreign BMP", "anders00.BMP", foreignBmp,
         "anders00.BMP: no picture of the camera: the BMP header is none of the camera programs'"},
        {"foreign kind", "bild.png", pngFile(),
         "bild.png: unknown kind of file: .BMP, .3, .9 or .4 is expected"},
        {"folder", "ordner00.9", std::nullopt, "ordner00.9: is a folder"},
    };
    for (const Case& c : cases) {
        ExportFolder folder;
        folder.write("gut00.3", goodSeries);
        // An empty Bytes still counts as content, so the "empty" case writes a file of 0 bytes,
        // while nullopt writes none.
        if (c.content) folder.write(c.name, *c.content);
        // The folder case has nullopt like the missing one; only its label sets it apart, so
        // renaming the label would turn it into a second missing file.
        if (std::string(c.what) == "folder") std::filesystem::create_directory(folder.path(c.name));
        const std::vector<std::string> before = folder.names();
        // The bad name comes first: the good file's PNG then shows that the run went on after the
        // failure.
        const ExportRun run = folder.run({c.name, "gut00.3"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, std::string("bitcam-export: ") + c.message + "\n") << c.what;
        EXPECT_EQ(run.out, "gut00.3.png\n") << c.what;
        std::vector<std::string> expected = before;
        expected.push_back("gut00.3.png");
        // The vectors are compared position by position. For kurz00.3 the appended gut00.3.png has
        // to move in between gut00.3 and kurz00.3.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.names(), expected) << c.what;
    }
}

TEST(ExporterInput, OutputFolderThatCannotBeWrittenGetsNothing) {
    struct Case {
        const char* what;
        const char* folderName;
        const char* message;
    };
    const Case cases[] = {
        {"read-only", "nur-lesen",
         "nur-lesen: nothing may be written here: permission denied"},
        {"missing", "fehlt", "fehlt: folder not found"},
        {"a file", "gut00.3", "gut00.3: is no folder"},
    };
    for (const Case& c : cases) {
        ExportFolder folder;
        folder.write("gut00.3", goodSeries);
        // Only this case needs a folder made. "fehlt" has to stay absent, and the third case names
        // the input file itself as the output folder.
        if (std::string(c.what) == "read-only") {
            std::filesystem::create_directory(folder.path(c.folderName));
            // With remove, just the three write bits are cleared; read and search stay, so the
            // listing can still look inside. The default, replace, would set the mode to these
            // bits alone.
            std::filesystem::permissions(folder.path(c.folderName),
                                         std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        }
        const std::vector<std::string> before = folder.names();
        // Write bits do not hold back root, so the read-only case needs a run without that
        // privilege.
        const ExportRun run = folder.runUnprivileged({"-o", c.folderName, "gut00.3"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, std::string("bitcam-export: ") + c.message + "\n") << c.what;
        // An unchanged listing also shows that the missing folder was not created and that no PNG
        // went beside the input instead.
        EXPECT_EQ(folder.names(), before) << c.what;
    }
}

// Beside an input in a folder that may not be written, only that file fails.
TEST(ExporterInput, UnwritableFolderBesideOneInput) {
    ExportFolder folder;
    std::filesystem::create_directory(folder.path("fest"));
    folder.write("fest/a00.3", goodSeries);
    folder.write("b00.3", goodSeries);
    // Has to follow the write of fest/a00.3, which needs the bits that are cleared here.
    std::filesystem::permissions(folder.path("fest"),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // The unprivileged run may be another user than the folder's owner, so others get the right to
    // write here; otherwise b00.3 could fail too.
    std::filesystem::permissions(folder.path("."), std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    const ExportRun run = folder.runUnprivileged({"fest/a00.3", "b00.3"});
    EXPECT_EQ(run.status, 1);
    // The message names the output, not the input: fest/a00.3 can be read, and only creating the
    // PNG beside it is denied.
    EXPECT_EQ(run.err, "bitcam-export: fest/a00.3.png: permission denied\n");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"b00.3", "b00.3.png", "fest", "fest/a00.3"}));
}

TEST(ExporterInput, ExistingOutputIsReplacedOnlyWithForce) {
    ExportFolder folder;
    folder.write("a00.3", goodSeries);
    // Three bytes that are no PNG, so the two outcomes cannot be confused: they must survive the
    // first run, and readPng could make nothing of them after the second.
    folder.write("a00.3.png", Bytes{'a', 'l', 't'});
    const ExportRun kept = folder.run({"a00.3"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "bitcam-export: a00.3.png: exists already (--force replaces it)\n");
    EXPECT_EQ(folder.read("a00.3.png"), (Bytes{'a', 'l', 't'}));

    const ExportRun replaced = folder.run({"--force", "a00.3"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // A half frame has 128 rows, each drawn twice, so the new picture is 256 high.
    EXPECT_EQ(readPng(folder.path("a00.3.png")).image.height, 2 * halfFrameRows);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a00.3", "a00.3.png"}));
}

TEST(ExporterInput, FilmWithoutAFrame) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, Bytes>> files;
        const char* message;
    };
    // A film frame of half size is four planes of 2048 bytes, 8192 in all. The first case has a
    // complete frame but numbered 01, and a film starts at 00; the second lacks one byte. The
    // third is a valid 16-colour picture, so it is refused for its kind and not for damage.
    const Case cases[] = {
        {"no first film frame",
         {"--film", "hof"},
         {{"hof01.4", Bytes(8192)}},
         "hof00.4: file not found"},
        {"first film frame short",
         {"--film", "hof"},
         {{"hof00.4", Bytes(8191)}},
         "hof00.4: incomplete, so the film has no frame"},
        {"first picture of another kind",
         {"--film", "hof", "--pictures"},
         {{"hof00.BMP", withHeader(colourBmpHeader(true), Bytes(8192))}},
         "hof00.BMP: no single picture of the camera, so no film of single pictures"},
    };
    for (const Case& c : cases) {
        ExportFolder folder;
        for (const auto& [name, bytes] : c.files) folder.write(name, bytes);
        const std::vector<std::string> before = folder.names();
        const ExportRun run = folder.run(c.args);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, std::string("bitcam-export: ") + c.message + "\n") << c.what;
        EXPECT_EQ(folder.names(), before) << c.what;
    }
}

TEST(ExporterInput, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* firstLine;  // of the output, or of the message where the status is not 0
    };
    // The values lie just outside or below the ranges, as 0 for a scale from 1. "-5" also shows
    // that a word after --delay is read as its value even though it starts with a dash. In the
    // last case the escape byte has to come out as an arrow.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: bitcam-export [OPTION...] FILE..."},
        {{"-h"}, 0, "Usage: bitcam-export [OPTION...] FILE..."},
        {{"--version"}, 0, "bitcam-export 0.1.0"},
        {{}, 2, "bitcam-export: no file given (more with --help)"},
        {{"--bunt", "a00.3"}, 2, "bitcam-export: unknown option “--bunt” (more with --help)"},
        {{"a00.3", "--scale"}, 2, "bitcam-export: --scale needs a value (more with --help)"},
        {{"--scale", "0", "a00.3"},
         2,
         "bitcam-export: --scale takes a whole number from 1 to 8, not “0” (more with --help)"},
        {{"--film", "hof", "--delay", "-5"},
         2,
         "bitcam-export: --delay takes milliseconds from 0 to 32767, not “-5” (more with "
         "--help)"},
        {{"--delay", "40", "a00.3"},
         2,
         "bitcam-export: --delay holds only with --film (more with --help)"},
        {{"--film", "hof", "a00.3"},
         2,
         "bitcam-export: --film takes no further files (more with --help)"},
        {{"--bunt\x1b[31m", "a00.3"},
         2,
         "bitcam-export: unknown option “--bunt←[31m” (more with --help)"},
    };
    for (const Case& c : cases) {
        ExportFolder folder;
        // A valid input lies ready in each case, so the unchanged listing below shows that a bad
        // call exports nothing, even when it names this file.
        folder.write("a00.3", goodSeries);
        const ExportRun run = folder.run(c.args);
        const std::string& text = c.status == 0 ? run.out : run.err;
        EXPECT_EQ(run.status, c.status) << c.firstLine;
        // Only the first line counts, so the rest of the help text can change freely. Without a
        // line break, find gives npos and the whole text is compared.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"a00.3"})) << c.firstLine;
    }
}

// Names may hold anything: the list of files written and the messages show their control bytes
// as the glyphs of the programs' error report, so that the terminal obeys none of them; the
// files themselves keep their names.
TEST(ExporterInput, NamesShowTheirControlBytesAsGlyphs) {
    ExportFolder folder;
    // ESC ] 0 ; T BEL would set a terminal's title to T, and ESC [2J in the second name would
    // clear its screen. The first file exists and the second does not, so one name is tested in
    // the output list and the other in a message.
    folder.write("a\x1b]0;T\ab00.3", goodSeries);
    const ExportRun run = folder.run({"a\x1b]0;T\ab00.3", "x\x1b[2J\ty00.3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "a←]0;T•b00.3.png\n");
    EXPECT_EQ(run.err, "bitcam-export: x←[2J○y00.3: file not found\n");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"a\x1b]0;T\ab00.3", "a\x1b]0;T\ab00.3.png"}));
}

// Standard output on a full disk, as the C library's buffered stream meets it: what is written
// waits in the buffer, and its flush fails.
class FullDisk : public std::streambuf {
public:
    // Gives the stream room for 8192 characters, so shorter writes succeed and the error appears
    // only when the stream is flushed.
    FullDisk() { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    // Reached when the buffer is full, so a longer text fails too, though before the flush.
    int_type overflow(int_type) override { return fail(); }
    int sync() override { return fail(); }

private:
    static int fail() {
        // The stream itself only learns of a failure through the -1; errno carries the reason that
        // the message below spells out.
        errno = ENOSPC;
        return -1;
    }
    char buffer_[8192];
};

TEST(ExporterInput, OutputThatCannotBeWrittenEndsWithOne) {
    ExportFolder folder;
    folder.write("a00.3", goodSeries);
    // The third call does not go through folder.run, so the input is given by its path in the
    // folder.
    const std::vector<std::string> calls[] = {{"--help"}, {"--version"}, {folder.path("a00.3")}};
    for (const std::vector<std::string>& args : calls) {
        FullDisk disk;
        std::ostream out(&disk);
        std::ostringstream err;
        EXPECT_EQ(runExport(args, out, err, false), exportFailed) << args[0];
        EXPECT_EQ(err.str(),
                  "bitcam-export: standard output: no space left on the disk\n")
            << args[0];
    }
    // Failing to print the name of the PNG does not take the PNG back.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a00.3", "a00.3.png"}))
        << "the picture itself is written";
}

}  // namespace
