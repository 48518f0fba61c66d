// What grey2bmp's --help says of the program itself, in the user's language.
#include "grey2bmp/grey2bmp.h"
#include "piclib/translatable.h"

// A raw string, so its line breaks, indents and quotation marks are printed as they stand, and
// only a closing parenthesis directly before a quotation mark would end it. The prompts are quoted
// in German because the dialogue is German in every language of the help. The 6144 bytes are three
// half frames of 2048.
extern const std::string_view grey2bmpHelp =
    pc::trLater(R"(Makes bitmap files of the grey series NAME00.3, NAME01.3, ... in ../bilder/:
each series becomes a 16-colour picture OUTNAMEnn.BMP in 4 grey levels for other
software. A number that has a dither series NAMEnn.9 and no grey series is
passed over; the run ends at the first number with neither. The first series
sets half or full frames (6144 bytes: half frames).

Dialogue on the terminal (in German, as the program speaks):
  von welchen Dateien (NAME ohne Nummer):  name of the grey series
  Überschreiben ?  only where the picture of the first series exists
                   (OUTNAME00.BMP, where no dither series has the 00): J
                   replaces the pictures, N asks "Dateiname : " for another name
The window shows the three exposures of each series; at the end press Return.

Exit status: 0 normal end; 1 no graphics; 2 wrong argument or NAME00.3
missing; 3 to 101 run-time error with this DOS error code;
255 break (Ctrl+C, window closed) or end of input.
)");
