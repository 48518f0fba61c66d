// The command line read with getopt_long, and the help and version texts.
#include "exporter/detail/options.h"

#include <getopt.h>

#include <charconv>

#include "exporter/detail/messages.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

namespace {

// Options with a short form use its letter as code. The long-only ones start at 256, above every
// character value, so none can collide with a letter or with the '?' and ':' that getopt_long
// returns for errors.
enum OptionCode : int {
    outputCode = 'o',
    helpCode = 'h',
    framesCode = 256,
    squareCode,
    scaleCode,
    filmCode,
    picturesCode,
    delayCode,
    forceCode,
    versionCode,
};

// With a null flag in each row, getopt_long returns the row's code; the row of zeros ends the
// table. It also takes unambiguous beginnings: --fi means --film, while --f fits --frames, --film
// and --force and is refused. A new name can therefore make a shortened form ambiguous.
const option longOptions[] = {
    {"output", required_argument, nullptr, outputCode},
    {"frames", no_argument, nullptr, framesCode},
    {"square", no_argument, nullptr, squareCode},
    {"scale", required_argument, nullptr, scaleCode},
    {"film", required_argument, nullptr, filmCode},
    {"pictures", no_argument, nullptr, picturesCode},
    {"delay", required_argument, nullptr, delayCode},
    {"force", no_argument, nullptr, forceCode},
    {"help", no_argument, nullptr, helpCode},
    {"version", no_argument, nullptr, versionCode},
    {nullptr, 0, nullptr, 0},
};

// The result is always false, so that a check can end in "valid || usageError(...)" and report and
// fail in one expression.
bool usageError(std::ostream& err, const std::string& text) {
    err << shownText(pc::formatted(pc::tr("%s: %s (more with --help)"),
                                   std::string(toolName).c_str(), text.c_str()))
        << '\n';
    return false;
}

// The whole text must be a decimal number: "4x" stops before the end, "" and "+4" give an error,
// and so does a number too large for int. A number outside the range is already stored in value
// when false comes back, so the caller must not use it then.
bool readNumber(const char* text, int lowest, int highest, int& value) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value >= lowest && value <= highest;
}

// Takes one option into options; given twice, the later value replaces the earlier. False ends the
// parse, with the message already written by usageError.
bool takeOption(int code, const char* argument, ExportOptions& options, std::ostream& err) {
    switch (code) {
        case outputCode:
            options.outputDir = argument;
            return true;
        case framesCode:
            options.ditherFrames = true;
            return true;
        case squareCode:
            options.enlargement.square = true;
            return true;
        case scaleCode:
            return readNumber(argument, 1, largestScale, options.enlargement.scale) ||
                   usageError(err,
                              pc::formatted(pc::tr("--scale takes a whole number from 1 to %d, "
                                                   "not \u201c%s\u201d"),
                                            largestScale, argument));
        case filmCode:
            options.filmName = argument;
            // An empty name is refused because consistent reads an empty filmName as no film at
            // all.
            return !options.filmName.empty() || usageError(err, pc::tr("--film needs a name"));
        case picturesCode:
            options.pictures = true;
            return true;
        case delayCode:
            return readNumber(argument, 0, largestDelayMs, options.delayMs) ||
                   usageError(err, pc::formatted(pc::tr("--delay takes milliseconds from 0 to %d, "
                                                        "not \u201c%s\u201d"),
                                                 largestDelayMs, argument));
        case forceCode:
            options.force = true;
            return true;
        case helpCode:
            options.help = true;
            return true;
        case versionCode:
            options.version = true;
            return true;
        default:
            return false;
    }
}

// What the options say together: a film or files, and the film's options only with a film.
bool consistent(const ExportOptions& options, bool delayGiven, std::ostream& err) {
    // Help and version need no file, so they pass before the checks on files and film.
    if (options.help || options.version) return true;
    const bool film = !options.filmName.empty();
    if (film && !options.files.empty()) {
        return usageError(err, pc::tr("--film takes no further files"));
    }
    if (!film && options.files.empty()) return usageError(err, pc::tr("no file given"));
    // delayMs alone can't tell a typed default from an option left out, hence the separate
    // delayGiven. With both options given, the message names --pictures.
    if (!film && (options.pictures || delayGiven)) {
        return usageError(err, pc::formatted(pc::tr("%s holds only with --film"),
                                             options.pictures ? "--pictures" : "--delay"));
    }
    if (film && options.ditherFrames)
        return usageError(err, pc::tr("--frames does not hold with --film"));
    return true;
}

}  // namespace

std::optional<ExportOptions> parseOptions(const std::vector<std::string>& args, std::ostream& err) {
    // getopt_long skips the first word as the program's name, which args doesn't hold, so toolName
    // takes that place.
    std::vector<std::string> words{std::string(toolName)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must neither grow nor change from here on.
    // getopt_long reorders only the pointers.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ExportOptions options;
    bool delayGiven = false;
    opterr = 0;  // the messages are ours
    optind = 0;  // a fresh scan, also for a second call in the same process
    // The leading colon makes a missing value come back as ':' instead of '?', which lets the two
    // messages below differ.
    for (int code; (code = getopt_long(argc, argv.data(), ":ho:", longOptions, nullptr)) != -1;) {
        if (code == '?' || code == ':') {
            const std::string word = argv[optind - 1];
            usageError(err, code == ':' ? pc::formatted(pc::tr("%s needs a value"), word.c_str())
                                        : pc::formatted(pc::tr("unknown option \u201c%s\u201d"),
                                                        word.c_str()));
            return std::nullopt;
        }
        delayGiven = delayGiven || code == delayCode;
        if (!takeOption(code, optarg, options, err)) return std::nullopt;
    }
    // By default getopt_long has moved the words that are no options to the end, in their order:
    // "a.BMP --square b.BMP" leaves a.BMP and b.BMP from optind on.
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    // Checked only after the whole scan, so that --pictures may stand before --film.
    if (!consistent(options, delayGiven, err)) return std::nullopt;
    return options;
}

// The limits 8 and 32767 are plain text here, while takeOption checks against largestScale and
// largestDelayMs: whoever changes a constant must change this text too.
void writeHelp(std::ostream& out) {
    out << localText(pc::tr(R"(Usage: bitcam-export [OPTION...] FILE...
       bitcam-export [OPTION...] --film NAME
Gives the camera's pictures out as PNG and its films as GIF that repeats for ever.

Each FILE becomes FILE.png, beside the FILE or in the folder of -o:
  NAMEnn.BMP  single picture in black and white, 16-colour picture in its four greys
  NAMEnn.3    grey series in four greys: the shortest exposure that sets a pixel decides
  NAMEnn.9    dither series in ten greys by the same rule over nine exposures
  NAMEnn.4    film frame in its four greys, as player shows it
Half or full frame follows from the size of the file. Each picture row stands twice, as
on the screen.
A name without a folder that is not here is looked for in ~/bitcam/bilder (in
$BITCAM_HOME/bilder where that is set); the output then goes beside it.

Options:
  -o, --output=FOLDER  write the outputs into FOLDER
      --frames         a dither series as its nine exposures side by side
      --square         each picture row once instead of twice
      --scale=N        enlarge by whole pixels, N from 1 to 8 (default 1)
      --film=NAME      the film frames NAME00.4, NAME01.4, ... as NAME.gif, as far as
                       player shows them in one pass
      --pictures       with --film: the single pictures NAME00.BMP, NAME01.BMP, ...
      --delay=MS       with --film: milliseconds between two frames, 0 to 32767
                       (default 100); the last frame stands 1 s longer, as in player
      --force          replace existing outputs
  -h, --help           show this help
      --version        show the version

An output is made under a temporary name and gets its name only when it is written in
full.
Exit status: 0 all given out; 1 a file could not be read or not be written (the others
are given out); 2 wrong call.
More in the manual: man bitcam-export
)"));
}

void writeVersion(std::ostream& out) {
    out << toolName << ' ' << BITCAM_VERSION << '\n';
}
