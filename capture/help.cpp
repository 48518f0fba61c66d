// What capture's --help says of the program itself, in the user's language.
#include "capture/capture.h"
#include "piclib/translatable.h"

// Holds the whole help text as one raw string, which main hands to runOnHost together with the
// program's entry function. Line breaks and quotes stand as typed, and a closing parenthesis
// directly followed by a double quote would end the text early. The names in braces are
// placeholders and must keep their spelling. Several statements repeat values set elsewhere and
// have to change with them: the keys follow keyTable, the 6 seconds follow selfTimerMs of 6000,
// and the name bild for an empty line follows defaultName in the dialogue.
extern const std::string_view captureHelp =
    pc::trLater(R"(The camera program of the one-bit camera on the parallel port {port}: shows the
sensor's picture live, lengthens or shortens the exposure time, changes the
contrast factor and stores single pictures, grey and dither series. Without a
port at {base} the camera is simulated.

The camera's port: --port PORT or the variable BITCAM_PORT, as a device
(/dev/parport1), a parport number (1), an I/O base (0x378), or simulated for
the simulated camera; a port named that cannot be used ends the program with
the fix. Without either, the port at {base}. In force now: {port}.
What the machine has: bitcam ports

Dialogue on the terminal (in German, as the program speaks):
  Datei (max. 5 Zeichen) .:  name of the files (empty line: bild)
  (H)alb- oder (V)ollbild :  H half frame (128x128), V full frame (128x256)

Keys in the window or on the terminal:
  Q / A      lengthen / shorten the exposure time (coarse)
  q / a      lengthen / shorten the exposure time (fine)
  space      single picture
  g          3 exposures for 4 grey levels, then Speichern (J/N): store?
  9          9 exposures for dither
  Ä / Ö      automatic mode on / off (single pictures all the time); on any
             keyboard also Alt+A / Alt+O, with or without Shift (in xterm only
             with "XTerm*metaSendsEscape: true", see man bitcam-capture)
  v          self-timer (3 exposures after 6 seconds)
  K / k      raise / lower the contrast factor
  E          end of the program, then press Return

Files in ../bilder/: NAMEnn.BMP (single picture), NAMEnn.3 (grey series),
NAMEnn.9 (dither series). Replaced files stay as NAMEnn.BMP.~1~ and so on.

Exit status: 0 normal end; 1 no graphics or port not usable;
2 wrong argument; 2 to 101 run-time error with this DOS error code;
255 break (Ctrl+C, window closed) or end of input.
)");
