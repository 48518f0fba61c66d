// DOS names on the host file system, DOS error codes, and reads and writes that go in parts.
#include "piclib/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "tests/limits.h"
#include "tests/support.h"

using pc::testing::TestMachine;
namespace fs = std::filesystem;

namespace {

void makeFile(const std::string& path, std::size_t size = 0) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

TEST(HostPath, FindsExistingNamesWhateverTheirCaseAndBuildsNewOnes) {
    struct Case {
        std::vector<std::string> hostFiles;  // below the root, beside the work directory
        std::string dosName;                 // code page 437
        std::string hostPath;                // below the root
    };
    const Case cases[] = {
        {{"bilder/BILD00.BMP"}, "..\\bilder\\bild00.BMP", "work/../bilder/BILD00.BMP"},
        {{}, "..\\bilder\\bild00.BMP", "work/../bilder/bild00.BMP"},
        {{"bilder/Sub/Feld.4"}, "..\\BILDER\\SUB\\feld.4", "work/../bilder/Sub/Feld.4"},
        {{"bilder/Müller00.3"}, "..\\bilder\\M\x9aLLER00.3", "work/../bilder/Müller00.3"},
        {{}, "..\\bilder\\\x84rger00.3", "work/../bilder/ärger00.3"},
        {{}, "..\\bilder\\ein_langer_bildname123.BMP", "work/../bilder/ein_langer_bildname123.BMP"},
        {{"bilder/bild00.BMP", "bilder/BILD00.BMP"},
         "..\\bilder\\bild00.BMP",
         "work/../bilder/bild00.BMP"},  // the exact name first
        {{"bilder/bild00.BMP", "bilder/BILD00.BMP"},
         "..\\bilder\\Bild00.BMP",
         "work/../bilder/BILD00.BMP"},  // else the first in byte order
        {{"bilder/bild€.3"}, "..\\bilder\\BILD?.3", "work/../bilder/BILD?.3"},  // no DOS name
    };
    for (const Case& c : cases) {
        TestMachine m;
        for (const std::string& file : c.hostFiles) makeFile(m.rootDir() + "/" + file);
        EXPECT_EQ(pc::hostPathOf(m.files(), c.dosName), m.rootDir() + "/" + c.hostPath)
            << c.dosName;
    }
}

// Among many other files the names of a run are found in any letter case, and the folder's index
// keeps only the names of the stems looked up that are spelt otherwise than the run spells them:
// however many names are spelt the run's way, it keeps none of them.
TEST(HostPath, KeepsOnlyTheNamesOfTheStemsSpeltOtherwise) {
    TestMachine m;
    for (int n = 0; n < 300; ++n) {
        makeFile(m.pictureDir() + "/anderes" + std::to_string(n) + ".txt");
        makeFile(m.pictureDir() + "/grau" + std::to_string(n + 10) + ".3");
    }
    for (const char* file :
         {"GRAU00.3", "Grau01.4", "grau02.bmp", "film00.4", "Film01.4", "grauer.BMP"}) {
        makeFile(m.pictureDir() + "/" + file);
    }
    const std::string dir = m.rootDir() + "/work/../bilder/";
    const auto& index = pc::machine().state.names.directory;
    const struct {
        const char* dosName;
        const char* found;
        std::size_t kept;
    } lookUps[] = {
        {"grau00.3", "GRAU00.3", 3},
        {"grau01.4", "Grau01.4", 3},
        {"grau02.BMP", "grau02.bmp", 3},
        {"grau05.3", "grau05.3", 3},  // missing: the name as built
        {"grau10.3", "grau10.3", 3},
        {"FILM01.4", "Film01.4", 5},  // a second stem, both of its names spelt otherwise
        {"grau00.3", "GRAU00.3", 5},
        {"GRAUER.bmp", "grauer.BMP", 5},  // no name of a run's shape: looked for alone
    };
    for (const auto& lookUp : lookUps) {
        EXPECT_EQ(pc::hostPathOf(m.files(), std::string("..\\bilder\\") + lookUp.dosName),
                  dir + lookUp.found)
            << lookUp.dosName;
        EXPECT_EQ(index.entryByFoldedName.size(), lookUp.kept) << lookUp.dosName;
    }
}

// A run of creates finds an earlier file in another letter case and replaces it, and a file
// that another program made under the name meanwhile as well: each name has one file.
TEST(DosCreate, ARunOfNewNamesReplacesEachEarlierFileInWhateverCase) {
    TestMachine m;
    makeFile(m.pictureDir() + "/BILD01.BMP", 100);
    const std::uint8_t bytes[3] = {1, 2, 3};
    const auto create = [&](const char* dosName) {
        pc::DosFile file;
        ASSERT_EQ(pc::dosCreate(std::string("..\\bilder\\") + dosName, file), 0) << dosName;
        std::size_t written = 0;
        EXPECT_EQ(pc::dosWrite(file, bytes, 3, written), 0);
        EXPECT_EQ(pc::dosClose(file), 0);
    };
    create("bild00.BMP");
    create("bild01.BMP");
    create("bild02.BMP");
    makeFile(m.pictureDir() + "/bild03.BMP", 50);
    create("bild03.BMP");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(m.pictureDir())) {
        files.push_back(entry.path().filename().string());
        EXPECT_EQ(entry.file_size(), 3u) << files.back();
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"BILD01.BMP", "bild00.BMP", "bild02.BMP", "bild03.BMP"}));
}

// The folders that names led to are remembered for one run only: a picture directory renamed
// between two runs is found under its new name.
TEST(HostPath, EachRunFindsTheFoldersAfresh) {
    TestMachine m;
    std::string path;
    const auto find = [&] {
        path = pc::hostPathOf(m.files(), "..\\bilder\\bild00.3");
        return 0;
    };
    m.run(find);
    EXPECT_EQ(path, m.rootDir() + "/work/../bilder/bild00.3");
    fs::rename(m.pictureDir(), m.rootDir() + "/BILDER");
    m.run(find);
    EXPECT_EQ(path, m.rootDir() + "/work/../BILDER/bild00.3");
}

// The folder's index stands for the folder a second at most: an earlier file that another
// program made in another letter case since is replaced by the next create after that.
TEST(DosCreate, SeesANameMadeElsewhereInAnotherCaseWithinASecond) {
    TestMachine m;
    pc::DosFile file;
    ASSERT_EQ(pc::dosCreate("..\\bilder\\bild00.BMP", file), 0);
    EXPECT_EQ(pc::dosClose(file), 0);
    makeFile(m.pictureDir() + "/BILD01.BMP", 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(pc::dosCreate("..\\bilder\\bild01.BMP", file), 0);
    EXPECT_EQ(pc::dosClose(file), 0);
    EXPECT_EQ(fs::file_size(m.pictureDir() + "/BILD01.BMP"), 0u);
    EXPECT_FALSE(fs::exists(m.pictureDir() + "/bild01.BMP"));
}

TEST(DosCreate, ReplacesTheFileFoundWhateverItsCase) {
    TestMachine m;
    makeFile(m.pictureDir() + "/BILD00.BMP", 100);
    pc::DosFile file;
    ASSERT_EQ(pc::dosCreate("..\\bilder\\bild00.BMP", file), 0);
    const std::uint8_t bytes[3] = {1, 2, 3};
    std::size_t written = 0;
    EXPECT_EQ(pc::dosWrite(file, bytes, 3, written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(pc::dosClose(file), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(m.pictureDir()), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::file_size(m.pictureDir() + "/BILD00.BMP"), 3u);
}

TEST(DosOpen, AsksForReadAndWriteAccessAndTellsTheSize) {
    TestMachine m;
    makeFile(m.pictureDir() + "/bild00.3", 6144);
    pc::DosFile file;
    ASSERT_EQ(pc::dosOpenExisting("..\\bilder\\bild00.3", file), 0);
    EXPECT_EQ(fcntl(file.fd.get(), F_GETFL) & O_ACCMODE, O_RDWR);
    std::uint32_t size = 0;
    EXPECT_EQ(pc::dosFileSize(file, size), 0);
    EXPECT_EQ(size, 6144u);
    EXPECT_EQ(pc::dosClose(file), 0);
    EXPECT_EQ(file.fd.get(), -1);
}

// A file's descriptor has one owner at a time and is closed when its last owner goes.
TEST(DosFile, MovesItsDescriptorAndClosesItWhenItGoes) {
    TestMachine m;
    makeFile(m.pictureDir() + "/bild00.3", 10);
    int fd = -1;
    {
        pc::DosFile opened;
        ASSERT_EQ(pc::dosOpenExisting("..\\bilder\\bild00.3", opened), 0);
        fd = opened.fd.get();
        pc::DosFile owner = std::move(opened);
        EXPECT_EQ(owner.fd.get(), fd);
        EXPECT_EQ(opened.fd.get(), -1);
        EXPECT_NE(fcntl(fd, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// A slash is a character the host cannot hold in a name: such a name is no file, and it
// reaches no other directory.
TEST(DosErrors, HostErrorsBecomeDosCodes) {
    TestMachine m;
    makeFile(m.pictureDir() + "/datei");
    fs::create_directory(m.pictureDir() + "/ordner.BMP");
    makeFile(m.pictureDir() + "/a/b00.3");
    makeFile(m.rootDir() + "/x.3");
    ASSERT_EQ(::mkfifo((m.pictureDir() + "/rohr00.3").c_str(), 0600), 0);
    struct Case {
        pc::FileOp op;
        std::string dosName;
        int code;
    };
    const Case cases[] = {
        {pc::FileOp::open, "..\\bilder\\fehlt.3", 2},
        {pc::FileOp::open, "..\\fehlt\\x.3", 3},
        {pc::FileOp::create, "..\\fehlt\\x.3", 3},
        {pc::FileOp::open, "..\\bilder\\datei\\x.3", 3},  // a file where a directory should be
        {pc::FileOp::create, "..\\bilder\\datei\\x.3", 3},
        {pc::FileOp::open, "..\\bilder\\ordner.BMP", 5},  // a directory where the file should be
        {pc::FileOp::create, "..\\bilder\\ordner.BMP", 5},
        {pc::FileOp::open, "..\\bilder\\rohr00.3", 5},  // a named pipe would wait for itself
        {pc::FileOp::create, "..\\bilder\\rohr00.3", 5},
        {pc::FileOp::open, "..\\bilder\\a/b00.3", 3},
        {pc::FileOp::create, "..\\bilder\\a/b00.3", 3},
        {pc::FileOp::open, "..\\bilder\\../x.3", 3},
        {pc::FileOp::create, "..\\bilder\\../y.3", 3},
        {pc::FileOp::create, std::string("..\\bilder\\z\0.3", 14), 3},
    };
    for (const Case& c : cases) {
        pc::DosFile file;
        const int code = c.op == pc::FileOp::open ? pc::dosOpenExisting(c.dosName, file)
                                                  : pc::dosCreate(c.dosName, file);
        EXPECT_EQ(code, c.code) << c.dosName;
        EXPECT_EQ(file.fd.get(), -1) << c.dosName;
    }
    EXPECT_EQ(fs::file_size(m.pictureDir() + "/a/b00.3"), 0u);
    EXPECT_FALSE(fs::exists(m.rootDir() + "/y.3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m.pictureDir()), fs::directory_iterator()), 4);
}

TEST(DosErrors, FileWithoutWritePermissionCannotBeOpened) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
    TestMachine m;
    makeFile(m.pictureDir() + "/bild00.BMP", 10);
    fs::permissions(m.pictureDir() + "/bild00.BMP", fs::perms::owner_read);
    pc::DosFile file;
    EXPECT_EQ(pc::dosOpenExisting("..\\bilder\\bild00.BMP", file), 5);
}

// An injected code fails exactly the operation it was given for; the handle is still freed. The
// create writes over a longer earlier file, so the close that fails is the cut of its tail.
TEST(DosErrors, InjectedFaultsFailTheirOperation) {
    for (const pc::FileOp failing : {pc::FileOp::open, pc::FileOp::create, pc::FileOp::read,
                                     pc::FileOp::write, pc::FileOp::close}) {
        TestMachine m;
        makeFile(m.pictureDir() + "/bild00.3", 10);
        m.files().fault = [failing](const std::string& path, pc::FileOp op) {
            return op == failing && path.ends_with("/bild00.3") ? 42 : 0;
        };
        const auto expected = [failing](pc::FileOp op) { return op == failing ? 42 : 0; };
        pc::DosFile file;
        std::uint8_t bytes[4] = {};
        std::size_t done = 0;
        EXPECT_EQ(pc::dosCreate("..\\bilder\\bild01.3", file), 0);
        EXPECT_EQ(pc::dosClose(file), 0);
        EXPECT_EQ(pc::dosCreate("..\\bilder\\bild00.3", file), expected(pc::FileOp::create));
        if (file.fd.get() >= 0) {
            EXPECT_EQ(pc::dosWrite(file, bytes, 4, done), expected(pc::FileOp::write));
            const int fd = file.fd.get();
            EXPECT_EQ(pc::dosClose(file), expected(pc::FileOp::close));
            EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the handle is freed";
        }
        EXPECT_EQ(pc::dosOpenExisting("..\\bilder\\bild00.3", file), expected(pc::FileOp::open));
        if (file.fd.get() >= 0) {
            EXPECT_EQ(pc::dosRead(file, bytes, 4, done), expected(pc::FileOp::read));
            pc::dosClose(file);
        }
    }
}

TEST(DosWrite, StopsAtAFullDiskAndKeepsWhatWasWritten) {
    TestMachine m;
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    pc::DosFile file;
    ASSERT_EQ(pc::dosCreate("..\\bilder\\bild00.3", file), 0);
    std::size_t written = 0;
    {
        // A host file size limit cuts the write in the middle, as a disk that fills up does.
        support::FileSizeLimit limit;
        limit.lower(1000);
        EXPECT_EQ(pc::dosWrite(file, bytes.data(), bytes.size(), written), 101);
    }
    EXPECT_EQ(written, 1000u);
    EXPECT_EQ(pc::dosClose(file), 0);
    std::ifstream in(m.pictureDir() + "/bild00.3", std::ios::binary);
    const std::vector<std::uint8_t> kept(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(kept, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1000));
}

// Parts written together leave what writes of each in turn would: a disk that fills up in the
// middle of one, or a fault at one, keeps every byte before it, and the seam is asked once a
// part up to the one that fails.
TEST(DosWriteParts, LeaveWhatWritesOfEachInTurnWould) {
    struct Case {
        const char* row;
        rlim_t sizeLimit;  // 0: none
        int faultAtPart;   // -1: none
        std::size_t kept;
        int code;
        int asks;
    };
    const Case cases[] = {
        {"all parts", 0, -1, 450, 0, 4},
        {"disk full inside the first part", 60, -1, 60, 101, 4},
        {"disk full at the end of the first part", 100, -1, 100, 101, 4},
        {"disk full inside the third part", 250, -1, 250, 101, 4},
        {"fault at the first part", 0, 0, 0, 101, 1},
        {"fault at the third part", 0, 2, 100, 101, 3},
        {"fault at the last part", 0, 3, 400, 101, 4},
    };
    std::vector<std::uint8_t> bytes(450);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    const pc::WritePart parts[] = {{bytes.data(), 100},
                                   {bytes.data() + 100, 0},
                                   {bytes.data() + 100, 300},
                                   {bytes.data() + 400, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        TestMachine m;
        pc::DosFile file;
        ASSERT_EQ(pc::dosCreate("..\\bilder\\bild00.4", file), 0);
        int asks = 0;
        m.files().fault = [&](const std::string&, pc::FileOp op) {
            if (op != pc::FileOp::write) return 0;
            return asks++ == k.faultAtPart ? 101 : 0;
        };
        std::size_t written = 0;
        {
            support::FileSizeLimit limit;
            if (k.sizeLimit != 0) limit.lower(k.sizeLimit);
            EXPECT_EQ(pc::dosWriteParts(file, parts, written), k.code);
        }
        EXPECT_EQ(written, k.kept);
        EXPECT_EQ(asks, k.asks);
        EXPECT_EQ(pc::dosClose(file), 0);
        std::ifstream in(m.pictureDir() + "/bild00.4", std::ios::binary);
        const std::vector<std::uint8_t> kept(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(kept, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + k.kept));
    }
}

// An earlier file of the name is written over from its start, and whatever it held beyond the
// new bytes is gone by the close; a look at the file before the close sees the new bytes alone.
TEST(DosCreate, LeavesTheNewBytesAloneOverAnEarlierFileOfAnyLength) {
    enum class Look { none, size, read };  // between the last write and the close
    struct Case {
        const char* row;
        long earlierBytes;  // -1: no earlier file
        std::size_t newBytes;
        Look look;
    };
    const Case cases[] = {
        {"no earlier file", -1, 10, Look::none},
        {"an empty one", 0, 10, Look::none},
        {"a shorter one", 7, 10, Look::none},
        {"one as long", 10, 10, Look::none},
        {"a longer one", 1000, 10, Look::none},
        {"a longer one, its size asked before the close", 1000, 10, Look::size},
        {"a longer one, read on before the close", 1000, 10, Look::read},
        {"a longer one, closed without a write", 1000, 0, Look::none},
        {"a longer one, its size asked without a write", 1000, 0, Look::size},
    };
    const support::Bytes bytes = support::noise(10, 7);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        TestMachine m;
        const std::string path = m.pictureDir() + "/bild00.4";
        if (k.earlierBytes >= 0) makeFile(path, static_cast<std::size_t>(k.earlierBytes));
        pc::DosFile file;
        ASSERT_EQ(pc::dosCreate("..\\bilder\\bild00.4", file), 0);
        const std::size_t half = k.newBytes / 2;
        std::size_t done = 0;
        for (const auto& [at, count] : {std::pair{0ul, half}, {half, k.newBytes - half}}) {
            if (count > 0) {
                EXPECT_EQ(pc::dosWrite(file, bytes.data() + at, count, done), 0);
            }
        }
        std::uint32_t size = 0;
        std::uint8_t beyond[8];
        if (k.look == Look::size) {
            EXPECT_EQ(pc::dosFileSize(file, size), 0);
            EXPECT_EQ(size, k.newBytes);
        } else if (k.look == Look::read) {
            EXPECT_EQ(pc::dosRead(file, beyond, sizeof beyond, done), 0);
            EXPECT_EQ(done, 0u);
        }
        EXPECT_EQ(pc::dosClose(file), 0);
        EXPECT_EQ(support::readFile(path), support::firstBytes(bytes, k.newBytes));
    }
}

// Over an earlier, longer file a write that fails leaves exactly what it leaves where the name
// was free: the bytes before the failure, with the same code.
TEST(DosWriteParts, LeaveOverAnEarlierFileWhatTheyLeaveInANewOne) {
    struct Case {
        const char* row;
        rlim_t sizeLimit;  // 0: none
        int faultAtPart;   // -1: none
    };
    const Case cases[] = {
        {"disk full inside the second part", 150, -1},
        {"fault at the first part", 0, 0},
        {"fault at the second part", 0, 1},
    };
    const support::Bytes bytes = support::noise(300, 3);
    const pc::WritePart parts[] = {{bytes.data(), 100}, {bytes.data() + 100, 200}};
    const auto writeOver = [&](const Case& k, std::size_t earlierBytes) {
        TestMachine m;
        const std::string path = m.pictureDir() + "/bild00.4";
        if (earlierBytes > 0) makeFile(path, earlierBytes);
        pc::DosFile file;
        EXPECT_EQ(pc::dosCreate("..\\bilder\\bild00.4", file), 0);
        int asks = 0;
        m.files().fault = [&](const std::string&, pc::FileOp op) {
            return op == pc::FileOp::write && asks++ == k.faultAtPart ? 101 : 0;
        };
        std::size_t written = 0;
        int code = 0;
        {
            support::FileSizeLimit limit;
            if (k.sizeLimit != 0) limit.lower(k.sizeLimit);
            code = pc::dosWriteParts(file, parts, written);
        }
        const pc::HostFailure failure = m.files().lastFailure;
        const support::Bytes left = support::readFile(path);  // before the close
        EXPECT_EQ(pc::dosClose(file), 0);
        EXPECT_EQ(support::readFile(path), left);
        return std::tuple(code, written, failure.reason, left);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        EXPECT_EQ(writeOver(k, 1000), writeOver(k, 0));
    }
}

TEST(DosRead, DeliversWhatTheFileStillHolds) {
    TestMachine m;
    makeFile(m.pictureDir() + "/bild00.3", 30);
    pc::DosFile file;
    ASSERT_EQ(pc::dosOpenExisting("..\\bilder\\bild00.3", file), 0);
    std::uint8_t bytes[100] = {};
    std::size_t got = 0;
    EXPECT_EQ(pc::dosRead(file, bytes, 20, got), 0);
    EXPECT_EQ(got, 20u);
    EXPECT_EQ(pc::dosRead(file, bytes, 100, got), 0);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(pc::dosRead(file, bytes, 100, got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(pc::dosClose(file), 0);
}

}  // namespace
