// What grey2bmp's --help says of the program itself, in German as the program speaks.
#include "grey2bmp/grey2bmp.h"

extern const std::string_view grey2bmpHelp =
    R"(Generierung von Bitmap-Dateien aus den Grauserien NAME00.3, NAME01.3, ... in
../bilder/: jede Serie wird ein 16-Farben-Bild OUTNAMEnn.BMP in 4 Graustufen zur
Weiterbearbeitung. Eine Nummer, die eine Ditherserie NAMEnn.9 und keine Grauserie
hat, wird übergangen; an der ersten Nummer ohne beides endet der Lauf. Die erste
Serie gibt Halb- oder Vollbilder vor (6144 Bytes: Halbbilder).

Dialog im Terminal:
  von welchen Dateien (NAME ohne Nummer):  Name der Grauserien
  Überschreiben ?  nur wenn das Bild der ersten Serie existiert (OUTNAME00.BMP,
                   wenn keine Ditherserie die 00 hat): J ersetzt die Bilder,
                   N fragt mit "Dateiname : " nach einem anderen Namen
Im Fenster stehen die drei Aufnahmen jeder Serie; am Ende Return drücken.

Exit-Status: 0 normales Ende; 1 keine Grafik; 2 falsches Argument oder NAME00.3
fehlt; 3 bis 101 Laufzeitfehler mit diesem DOS-Fehlercode;
255 Abbruch (Strg+C, Fenster geschlossen) oder Ende der Eingabe.
)";
