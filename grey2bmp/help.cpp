// What grey2bmp's --help says of the program itself, in German as the program speaks.
#include "grey2bmp/grey2bmp.h"

extern const std::string_view grey2bmpHelp =
    R"(Generierung von Bitmap-Dateien aus den Grauserien NAME00.3, NAME01.3, ... in
../bilder/: jede Serie wird ein 16-Farben-Bild OUTNAMEnn.BMP in 4 Graustufen zur
Weiterbearbeitung, bis eine Nummer fehlt.

Dialog im Terminal:
  von welchen Dateien (NAME ohne Nummer):  Name der Grauserien
  Überschreiben ?  nur wenn OUTNAME00.BMP existiert: J ersetzt die Bilder,
                   N fragt mit "Dateiname : " nach einem anderen Namen
Im Fenster stehen die drei Aufnahmen jeder Serie; am Ende Return drücken.

Exit-Status: 0 normales Ende; 1 keine Grafik; 2 falsches Argument oder NAME00.3
fehlt; 3 bis 101 Laufzeitfehler mit diesem DOS-Fehlercode;
255 Abbruch (Strg+C, Fenster geschlossen) oder Ende der Eingabe.
)";
