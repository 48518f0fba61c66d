// What player's --help says of the program itself, in the user's language.
#include "piclib/translatable.h"
#include "player/player.h"

// Supplies player's --help text as a raw string literal, so its line breaks and indentation are
// part of the text. trLater returns it unchanged and only marks it for the message catalogue. A
// const at namespace scope has internal linkage by default; extern, here as in player.h, lets
// main.cpp reach it.
extern const std::string_view playerHelp =
    pc::trLater(R"(Shows the single pictures NAME00.BMP, NAME01.BMP, ... or the film frames
NAME00.4, NAME01.4, ... from ../bilder/ one after another as an endless film. A
pass goes from 00 to the first number that is missing or shorter than a
picture; NAME00.4 or NAME00.BMP sets half or full frames. In a film of film
frames, a number that has a dither series NAMEnn.9 and no film frame is passed
over.

Dialogue on the terminal (in German, as the program speaks):
  Datei .................:  name of the pictures
  grau ..................:  only where NAME00.BMP and NAME00.4 are both there:
                            J film frames, N single pictures
  Verzögerungszeit ......:  milliseconds between two pictures (0 to 32767)
A key in the window or on the terminal ends the film.

Exit status: 0 normal end, also after "Keine Dateien gefunden" (no files found);
1 no graphics; 2 wrong argument; 2 to 201 run-time error with this code;
255 break (Ctrl+C, window closed) or end of input.
)");
