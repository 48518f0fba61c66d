// What capture's --help says of the program itself, in German as the program speaks.
#include "capture/capture.h"

extern const std::string_view captureHelp =
    R"(Das Kameraprogramm der Ein-Bit-Kamera am Parallelport {port}: zeigt das Bild des
Sensors laufend an, verlängert oder verkürzt die Belichtungszeit, ändert den
Kontrastfaktor und speichert Einzelbilder, Grau- und Ditherserien. Ohne Port an
{base} wird die Kamera simuliert.

The camera's port: --port PORT or the variable BITCAM_PORT, as a device
(/dev/parport1), a parport number (1), an I/O base (0x378), or simulated for
the simulated camera; a port named that cannot be used ends the program with
the fix. Without either, the port at {base}. In force now: {port}.
What the machine has: bitcam ports

Dialog im Terminal:
  Datei (max. 5 Zeichen) .:  Name der Dateien (leere Zeile: bild)
  (H)alb- oder (V)ollbild :  H Halbbild (128x128), V Vollbild (128x256)

Tasten im Fenster oder im Terminal:
  Q / A      Belichtungszeit verlängern / verkürzen (grob)
  q / a      Belichtungszeit verlängern / verkürzen (fein)
  Leertaste  Einzelaufnahme
  g          3 Aufnahmen für 4 Graustufen, danach Speichern (J/N)
  9          9 Aufnahmen für Dither
  Ä / Ö      Automatik ein / aus (laufend Einzelbilder); auf jeder Tastatur
             auch Alt+A / Alt+O, mit oder ohne Umschalttaste (in xterm nur mit
             "XTerm*metaSendsEscape: true", siehe man bitcam-capture)
  v          Selbstauslöser (3 Aufnahmen nach 6 Sekunden)
  K / k      Kontrastfaktor erhöhen / vermindern
  E          Programmende, danach Return drücken

Dateien in ../bilder/: NAMEnn.BMP (Einzelbild), NAMEnn.3 (Grauserie),
NAMEnn.9 (Ditherserie). Ersetzte Dateien bleiben als NAMEnn.BMP.~1~ usw.

Exit-Status: 0 normales Ende; 1 keine Grafik oder Port nicht nutzbar;
2 falsches Argument; 2 bis 101 Laufzeitfehler mit diesem DOS-Fehlercode;
255 Abbruch (Strg+C, Fenster geschlossen) oder Ende der Eingabe.
)";
