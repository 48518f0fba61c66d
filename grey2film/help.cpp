// What grey2film's --help says of the program itself, in German as the program speaks.
#include "grey2film/grey2film.h"

extern const std::string_view grey2filmHelp =
    R"(Generierung von .4 Dateien aus den Grauserien NAME00.3, NAME01.3, ... in
../bilder/: jede Serie wird ein Filmbild NAMEnn.4 mit 4 Graustufen für den
player. Eine Nummer, die eine Ditherserie NAMEnn.9 und keine Grauserie hat, wird
übergangen; an der ersten Nummer ohne beides endet der Lauf. Die erste Serie gibt
Halb- oder Vollbilder vor (6144 Bytes: Halbbilder). Vorhandene Filmbilder werden
ersetzt.

Dialog im Terminal:
  von welchen Dateien (NAME ohne Nummer):  Name der Grauserien
Im Fenster steht jedes Filmbild, wie es entsteht; am Ende Return drücken.

Exit-Status: 0 normales Ende; 1 keine Grafik; 2 falsches Argument oder NAME00.3
fehlt; 3 bis 101 Laufzeitfehler mit diesem DOS-Fehlercode;
255 Abbruch (Strg+C, Fenster geschlossen) oder Ende der Eingabe.
)";
