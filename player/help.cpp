// What player's --help says of the program itself, in German as the program speaks.
#include "player/player.h"

extern const std::string_view playerHelp =
    R"(Zeigt die Einzelbilder NAME00.BMP, NAME01.BMP, ... oder die Filmbilder
NAME00.4, NAME01.4, ... aus ../bilder/ nacheinander als endlosen Film. Ein
Durchlauf geht von 00 bis zur ersten Nummer, die fehlt oder kürzer als ein Bild
ist; NAME00.4 oder NAME00.BMP gibt Halb- oder Vollbilder vor. In einem Film aus
Filmbildern wird eine Nummer, die eine Ditherserie NAMEnn.9 und kein Filmbild
hat, übergangen.

Dialog im Terminal:
  Datei .................:  Name der Bilder
  grau ..................:  nur wenn NAME00.BMP und NAME00.4 beide da sind:
                            J Filmbilder, N Einzelbilder
  Verzögerungszeit ......:  Millisekunden zwischen zwei Bildern (0 bis 32767)
Eine Taste im Fenster oder im Terminal beendet den Film.

Exit-Status: 0 normales Ende, auch nach "Keine Dateien gefunden";
1 keine Grafik; 2 falsches Argument; 2 bis 201 Laufzeitfehler mit diesem Code;
255 Abbruch (Strg+C, Fenster geschlossen) oder Ende der Eingabe.
)";
