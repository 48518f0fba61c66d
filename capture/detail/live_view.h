// What the camera program's own files share: the dialogue and the texts of the live view.
#pragma once

// The base name and the picture mode, asked on the console.
void askBaseName();
void askPictureMode();

// The key assignments and the contrast label, drawn once.
void drawHelpScreen();
// The current value, drawn over the erased old one.
void showContrast();
void showExposure();
