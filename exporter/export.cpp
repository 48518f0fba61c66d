// bitcam-export's run: the options, then each file to a PNG or the film to a GIF.
#include "exporter/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "exporter/detail/encoders.h"
#include "exporter/detail/film_run.h"
#include "exporter/detail/host_files.h"
#include "exporter/detail/messages.h"
#include "exporter/detail/options.h"
#include "exporter/detail/output_file.h"
#include "exporter/detail/picture_files.h"
#include "exporter/detail/picture_folder.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

namespace {

constexpr int passPauseMs = 1000;        // the player's pause after the last frame of a pass
constexpr int progressFromFrames = 100;  // shorter films are done before a line would help

std::string outputPath(const std::string& input, const ExportOptions& options,
                       std::string_view extension) {
    const std::filesystem::path in(input);
    const std::string name = in.filename().string() + std::string(extension);
    if (!options.outputDir.empty())
        return (std::filesystem::path(options.outputDir) / name).string();
    return in.has_parent_path() ? (in.parent_path() / name).string() : name;
}

bool outputFolderUsable(const std::string& folder, std::ostream& err) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        complain(err, folder, errno == ENOENT ? pc::tr("folder not found") : reasonOf(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        complain(err, folder, pc::tr("is no folder"));
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        complain(err, folder,
                 pc::formatted(pc::tr("nothing may be written here: %s"), reasonOf(errno).c_str()));
        return false;
    }
    return true;
}

// Writes an output through a temporary file: whatever fails leaves nothing behind.
template <typename Write>
bool writeOutput(const std::string& path, bool replace, Write write, std::string& reason) {
    struct stat status {};
    if (!replace && ::lstat(path.c_str(), &status) == 0) {
        reason = pc::tr("exists already (--force replaces it)");
        return false;
    }
    PendingOutput output;
    return output.open(path, reason) && write(output.stream(), reason) &&
           output.finish(replace, reason);
}

// A bare name that is not here is taken from the picture folder of the bitcam command, and the
// user is told where it was read.
template <typename Exists>
std::string whereToRead(const std::string& name, Exists exists, std::ostream& err) {
    const std::optional<std::string> found = inPictureFolder(name, exists);
    if (!found) return name;
    complain(err, name,
             pc::formatted(pc::tr("not in the current folder, read from %s"), found->c_str()));
    return *found;
}

bool exportFile(const std::string& typed, const ExportOptions& options, std::ostream& out,
                std::ostream& err) {
    const auto existing = [](const std::string& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    };
    const std::string input = whereToRead(typed, existing, err);
    Picture picture;
    std::string reason;
    if (!readPictureFile(input, {options.ditherFrames}, picture, reason)) {
        complain(err, input, reason);
        return false;
    }
    const std::string path = outputPath(input, options, ".png");
    const auto png = [&](std::FILE* file, std::string& why) {
        return writePng(picture, options.enlargement, file, why);
    };
    if (!writeOutput(path, options.force, png, reason)) {
        complain(err, path, reason);
        return false;
    }
    out << shownText(path) << '\n';
    return true;
}

// The frames written so far, on one line of a terminal that each frame overwrites.
class Progress {
public:
    Progress(std::ostream& err, const std::string& path, int total)
        : err_(err),
          label_(shownText(pc::formatted(pc::tr("%s: %s: frame "), std::string(toolName).c_str(),
                                         path.c_str()))),
          total_(total) {}
    ~Progress() {
        if (shown_) err_ << '\n';
    }
    void show(int frames) {
        if (total_ <= progressFromFrames) return;
        err_ << '\r' << label_ << frames << localText(pc::tr(" of ")) << std::max(frames, total_)
             << std::flush;
        shown_ = true;
    }

private:
    std::ostream& err_;
    std::string label_;
    int total_;
    bool shown_ = false;
};

// One pass of the film, each frame held for the delay and the last one for the pause after it.
bool writeFilm(FilmRun& run, Picture frame, const ExportOptions& options, Progress& progress,
               std::FILE* file, std::string& reason) {
    GifFilm gif(file);
    Picture following;
    for (int written = 1;; ++written) {
        const bool last = !run.next(following);
        const int delayMs = options.delayMs + (last ? passPauseMs : 0);
        if (!gif.addFrame(frame, options.enlargement, delayMs, reason)) return false;
        progress.show(written);
        if (last) return gif.finish(reason);
        std::swap(frame, following);
    }
}

bool exportFilm(ExportOptions options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    const auto startsRun = [&](const std::string& baseName) {
        FilmRun probe(baseName, options.pictures);
        Picture first;
        std::string why;
        return probe.start(first, why);
    };
    options.filmName = whereToRead(options.filmName, startsRun, err);
    FilmRun run(options.filmName, options.pictures);
    std::string reason;
    Picture first;
    if (!run.start(first, reason)) {
        complain(err, run.firstFileName(), reason);
        return false;
    }
    const std::string path = outputPath(options.filmName, options, ".gif");
    bool written = false;
    {
        Progress progress(err, path, errIsTerminal ? run.countFrames() : 0);
        const auto gif = [&](std::FILE* file, std::string& why) {
            return writeFilm(run, first, options, progress, file, why);
        };
        written = writeOutput(path, options.force, gif, reason);
    }
    if (!written) {
        complain(err, path, reason);
        return false;
    }
    out << shownText(path) << '\n';
    return true;
}

int exportAll(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
    const std::optional<ExportOptions> options = parseOptions(args, err);
    if (!options) return wrongCall;
    if (options->help) {
        writeHelp(out);
        return 0;
    }
    if (options->version) {
        writeVersion(out);
        return 0;
    }
    if (!options->outputDir.empty() && !outputFolderUsable(options->outputDir, err)) {
        return exportFailed;
    }
    bool allWritten = true;
    if (!options->filmName.empty()) {
        allWritten = exportFilm(*options, out, err, errIsTerminal);
    } else {
        for (const std::string& file : options->files) {
            allWritten = exportFile(file, *options, out, err) && allWritten;
        }
    }
    return allWritten ? 0 : exportFailed;
}

// What standard output was to say (the names of the files written, the help, the version) and
// did not reach its reader makes no success, as with the system's own tools.
int withOutputChecked(int status, std::ostream& out, std::ostream& err) {
    const bool goodBefore = out.good();
    if (out.flush()) return status;
    const int error = errno;  // of the flush, where the stream had not failed before it
    complain(err, pc::tr("standard output"),
             goodBefore && error != 0 ? reasonOf(error) : pc::tr("not written in full"));
    return status == 0 ? exportFailed : status;
}

}  // namespace

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
    return withOutputChecked(exportAll(args, out, err, errIsTerminal), out, err);
}
