// bitcam list: a picture directory with every kind, gaps, both modes and names that end in
// digits, grouped by name and listed file by file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "lister/list_text.h"
#include "lister/picture_list.h"
#include "lister/previews.h"
#include "piclib/formats.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

// Local times in UTC for the length of a test, so that the dates read the same anywhere.
class UtcTime {
public:
    UtcTime() {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcTime() {
        if (old_.empty()) {
            ::unsetenv("TZ");
        } else {
            ::setenv("TZ", old_.c_str(), 1);
        }
        ::tzset();
    }

private:
    std::string old_;
};

class PictureFolderFixture : public testing::Test {
protected:
    PictureFolderFixture() {
        std::string pattern = (fs::temp_directory_path() / "bitcam-list-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~PictureFolderFixture() override { fs::remove_all(root_); }

    // A file of size bytes, last changed at the given minute of 2026-12-20 (UTC).
    void put(const std::string& name, std::size_t size, int minute) const {
        const std::string path = (root_ / name).string();
        support::writeFile(path, support::Bytes(size));
        constexpr std::time_t dayStart = 1797724800;  // 2026-12-20 00:00 UTC
        const timespec times[2] = {{dayStart + 60 * minute, 0}, {dayStart + 60 * minute, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
    UtcTime utc_;
};

TEST_F(PictureFolderFixture, NamesAreGroupedWithTheirKindsNumbersModesAndDates) {
    put("hof00.3", halfGreySeriesSize, 600);
    put("hof01.3", halfGreySeriesSize, 601);
    put("hof02.9", 3 * halfGreySeriesSize, 602);  // the series share one counter
    put("hof03.3", halfGreySeriesSize, 603);
    put("hof05.3", halfGreySeriesSize, 605);
    put("hof00.4", halfFilmFrameSize, 700);
    put("hof01.4", halfFilmFrameSize, 701);
    put("hof00.BMP", halfColourBmpSize, 702);
    put("BILD00.BMP", fullMonoBmpSize, 10);
    put("BILD01.BMP", fullMonoBmpSize, 11);
    put("bild1099.3", 2 * halfGreySeriesSize, 12);  // bild1 and 099? No: bild10 and 99
    put("bild1000.4", 5, 13);                       // bild10 and 00, of no size a program writes
    put("hof07.3", 2 * halfGreySeriesSize, 607);    // the other mode among the half frames
    put("notes.txt", 3, 0);
    put("hof.3", 3, 0);

    const PictureFolder folder = readPictureFolder(root());
    ASSERT_EQ(folder.problem, "");
    EXPECT_EQ(groupedText(folder),
              "BILD  (2026-12-20 00:10 to 2026-12-20 00:11)\n"
              "  .BMP  single pictures  00-01  full frames  for player, bitcam export\n"
              "\n"
              "bild10  (2026-12-20 00:12 to 2026-12-20 00:13)\n"
              "  .3  grey series  99  full frames   for grey2bmp, grey2film, bitcam export\n"
              "  .4  film frames  00  size unknown  for player, bitcam export --film\n"
              "\n"
              "hof  (2026-12-20 10:00 to 2026-12-20 11:42)\n"
              "  .BMP  16-colour pictures  00                 half frames               for "
              "bitcam export\n"
              "  .3    grey series         00-01, 03, 05, 07  half frames, full frames  for "
              "grey2bmp, grey2film, bitcam export\n"
              "  .9    dither series       02                 half frames               for "
              "bitcam export\n"
              "  .4    film frames         00-01              half frames               for "
              "player, bitcam export --film\n");
    const std::string files = longText(folder);
    std::size_t threeLines = 0;
    for (int line = 0; line < 3; ++line) threeLines = files.find('\n', threeLines) + 1;
    EXPECT_EQ(files.substr(0, threeLines),
              "BILD00.BMP  single pictures     full frame    4158 bytes   2026-12-20 00:10\n"
              "BILD01.BMP  single pictures     full frame    4158 bytes   2026-12-20 00:11\n"
              "bild1000.4  film frames         size unknown  5 bytes      2026-12-20 00:13\n");
}

// A preview shows the picture at half its width in the screen's colours: the top row at the top
// (files keep it last), a pixel set in a grey series' first exposure white, none black.
TEST_F(PictureFolderFixture, PreviewsShowThePictureInTheScreensColours) {
    support::Bytes single(monoBmpHeader(true).begin(), monoBmpHeader(true).end());
    single.resize(halfMonoBmpSize);
    single[monoHeaderSize + 127 * 16] = 0x80;  // the top row's leftmost pixel
    support::writeFile(root() + "/eins00.BMP", single);
    support::writeFile(root() + "/hell00.3", support::Bytes(2 * halfGreySeriesSize, 0xFF));
    support::writeFile(root() + "/dunkel00.4", support::Bytes(halfFilmFrameSize));
    const PictureFolder folder = readPictureFolder(root());
    struct Case {
        const char* name;
        int height;
        std::size_t whitePixels;
    };
    const Case cases[] = {{"eins", 128, 1}, {"hell", 256, 64 * 256}, {"dunkel", 128, 0}};
    for (const Case& c : cases) {
        const auto preview = previewOf(root(), firstPictureOf(folder.names.at(c.name)));
        ASSERT_TRUE(preview) << c.name;
        EXPECT_EQ(preview->width, 64) << c.name;
        EXPECT_EQ(preview->height, c.height) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(
                      std::count(preview->indices.begin(), preview->indices.end(), 15)),
                  c.whitePixels)
            << c.name;
        if (c.whitePixels == 1) {
            EXPECT_EQ(preview->indices[0], 15) << c.name;
        }
    }
}

}  // namespace
