// What grey2film's --help says of the program itself, in the user's language.
#include "grey2film/grey2film.h"
#include "piclib/translatable.h"

// Holds grey2film's help text as one constant that main.cpp hands to runOnHost. The header
// declares it extern, which gives the const external linkage, so that main.cpp can link to it.
// Being a raw string, it keeps its line breaks and blanks as they stand here.
extern const std::string_view grey2filmHelp =
    pc::trLater(R"(Makes .4 files of the grey series NAME00.3, NAME01.3, ... in ../bilder/: each
series becomes a film frame NAMEnn.4 with 4 grey levels for the player. A number
that has a dither series NAMEnn.9 and no grey series is passed over; the run
ends at the first number with neither. The first series sets half or full
frames (6144 bytes: half frames). Existing film frames are replaced.

Dialogue on the terminal (in German, as the program speaks):
  von welchen Dateien (NAME ohne Nummer):  name of the grey series
The window shows each film frame as it is made; at the end press Return.

Exit status: 0 normal end; 1 no graphics; 2 wrong argument or NAME00.3
missing; 3 to 101 run-time error with this DOS error code;
255 break (Ctrl+C, window closed) or end of input.
)");
