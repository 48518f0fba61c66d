// bitcam-export typed anywhere: a bare name that is not in the current folder is taken from the
// bitcam command's picture folder, and the tool says where it read and wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/exporter_fixture.h"

namespace {

using namespace exporter_test;

// BITCAM_HOME set for the length of a test, as the bitcam command's users may set it.
class PictureHome {
public:
    explicit PictureHome(const std::string& folder) {
        if (const char* old = std::getenv("BITCAM_HOME")) old_ = old;
        ::setenv("BITCAM_HOME", folder.c_str(), 1);
    }
    ~PictureHome() {
        if (old_) {
            ::setenv("BITCAM_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("BITCAM_HOME");
        }
    }
    PictureHome(const PictureHome&) = delete;
    PictureHome& operator=(const PictureHome&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(ExporterPictureFolder, ABareNameNotHereIsReadFromThePictureFolder) {
    const Bytes series = noise(6144, 3);
    const Bytes filmFrame = noise(8192, 4);  // four planes of a half frame
    struct Case {
        const char* what;
        std::vector<std::string> here;     // files in the current folder
        std::vector<std::string> args;
        int status;
        std::string written;               // the output's path, "" for none
        bool toldWhereRead;
    };
    const Case cases[] = {
        {"only in the pictures", {}, {"wald00.3"}, 0, "home/bilder/wald00.3.png", true},
        {"here too", {"wald00.3"}, {"wald00.3"}, 0, "wald00.3.png", false},
        {"a path is taken as typed", {}, {"./wald00.3"}, 1, "", false},
        {"a film only in the pictures", {}, {"--film", "hof"}, 0, "home/bilder/hof.gif", true},
        {"a film here too", {"hof00.4"}, {"--film", "hof"}, 0, "hof.gif", false},
    };
    for (const Case& c : cases) {
        ExportFolder folder;
        fs::create_directories(folder.path("home/bilder"));
        folder.write("home/bilder/wald00.3", series);
        folder.write("home/bilder/hof00.4", filmFrame);
        for (const std::string& name : c.here) {
            folder.write(name, name.ends_with(".3") ? series : filmFrame);
        }
        const PictureHome home(folder.path("home"));
        const ExportRun run = folder.run(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(folder.path(c.written))) << c.what;
            EXPECT_NE(run.out.find(c.written), std::string::npos) << c.what << ": " << run.out;
        }
        const std::string readFrom = "read from " + folder.path("home/bilder/");
        EXPECT_EQ(run.err.find(readFrom) != std::string::npos, c.toldWhereRead)
            << c.what << ": " << run.err;
    }
}

}  // namespace
