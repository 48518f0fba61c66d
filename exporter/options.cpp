// The command line read with getopt_long, and the help and version texts.
#include "exporter/detail/options.h"

#include <getopt.h>

#include <charconv>

#include "exporter/detail/messages.h"

namespace {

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

bool usageError(std::ostream& err, const std::string& text) {
    err << shownText(std::string(toolName) + ": " + text + " (mehr mit --help)") << '\n';
    return false;
}

bool readNumber(const char* text, int lowest, int highest, int& value) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value >= lowest && value <= highest;
}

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
                   usageError(err, "--scale nimmt eine ganze Zahl von 1 bis " +
                                       std::to_string(largestScale) + ", nicht „" + argument + "“");
        case filmCode:
            options.filmName = argument;
            return !options.filmName.empty() || usageError(err, "--film braucht einen Namen");
        case picturesCode:
            options.pictures = true;
            return true;
        case delayCode:
            return readNumber(argument, 0, largestDelayMs, options.delayMs) ||
                   usageError(err, "--delay nimmt Millisekunden von 0 bis " +
                                       std::to_string(largestDelayMs) + ", nicht „" + argument +
                                       "“");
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
    if (options.help || options.version) return true;
    const bool film = !options.filmName.empty();
    if (film && !options.files.empty()) {
        return usageError(err, "--film nimmt keine weiteren Dateien");
    }
    if (!film && options.files.empty()) return usageError(err, "keine Datei angegeben");
    if (!film && (options.pictures || delayGiven)) {
        return usageError(
            err, std::string(options.pictures ? "--pictures" : "--delay") + " gilt nur mit --film");
    }
    if (film && options.ditherFrames) return usageError(err, "--frames gilt nicht mit --film");
    return true;
}

}  // namespace

std::optional<ExportOptions> parseOptions(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> words{std::string(toolName)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ExportOptions options;
    bool delayGiven = false;
    opterr = 0;  // the messages are ours
    optind = 0;  // a fresh scan, also for a second call in the same process
    for (int code; (code = getopt_long(argc, argv.data(), ":ho:", longOptions, nullptr)) != -1;) {
        if (code == '?' || code == ':') {
            const std::string word = argv[optind - 1];
            usageError(err, code == ':' ? word + " braucht einen Wert"
                                        : "unbekannte Option „" + word + "“");
            return std::nullopt;
        }
        delayGiven = delayGiven || code == delayCode;
        if (!takeOption(code, optarg, options, err)) return std::nullopt;
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (!consistent(options, delayGiven, err)) return std::nullopt;
    return options;
}

void writeHelp(std::ostream& out) {
    out << localText(R"(Aufruf: bitcam-export [OPTIONEN] DATEI...
        bitcam-export [OPTIONEN] --film NAME
Gibt die Bilder der Kamera als PNG heraus und ihre Filme als GIF, das sich endlos wiederholt.

Jede DATEI wird zu DATEI.png, neben der DATEI oder im Ordner von -o:
  NAMEnn.BMP  Einzelbild in Schwarz und Weiß, 16-Farben-Bild in seinen vier Graustufen
  NAMEnn.3    Grauserie in vier Graustufen: die kürzeste Belichtung, die ein Pixel setzt,
              entscheidet
  NAMEnn.9    Ditherserie in zehn Graustufen nach derselben Regel über neun Belichtungen
  NAMEnn.4    Filmbild in seinen vier Graustufen, wie player es zeigt
Halb- oder Vollbild ergibt sich aus der Größe der Datei. Jede Bildzeile steht doppelt da,
wie auf dem Bildschirm.
Ein Name ohne Ordner, der hier fehlt, wird in ~/bitcam/bilder gesucht (in
$BITCAM_HOME/bilder, wo das gesetzt ist); die Ausgabe kommt dann daneben.

Optionen:
  -o, --output=ORDNER  die Ausgaben in den ORDNER schreiben
      --frames         eine Ditherserie als ihre neun Aufnahmen nebeneinander
      --square         jede Bildzeile einmal statt doppelt
      --scale=N        um ganze Pixel vergrößern, N von 1 bis 8 (Vorgabe 1)
      --film=NAME      die Filmbilder NAME00.4, NAME01.4, ... als NAME.gif, so weit
                       player sie in einem Durchlauf zeigt
      --pictures       mit --film: die Einzelbilder NAME00.BMP, NAME01.BMP, ...
      --delay=MS       mit --film: Millisekunden zwischen zwei Bildern, 0 bis 32767
                       (Vorgabe 100); das letzte Bild steht wie bei player 1 s länger
      --force          vorhandene Ausgaben ersetzen
  -h, --help           diese Hilfe zeigen
      --version        die Version zeigen

Eine Ausgabe entsteht unter einem vorläufigen Namen und bekommt ihren Namen erst, wenn sie
ganz geschrieben ist.
Exit-Status: 0 alles herausgegeben; 1 eine Datei war nicht zu lesen oder nicht zu
schreiben (die anderen sind herausgegeben); 2 falscher Aufruf.
Mehr im Handbuch: man bitcam-export
)");
}

void writeVersion(std::ostream& out) {
    out << toolName << ' ' << BITCAM_VERSION << '\n';
}
