// The camera program: dialogue, live view with its key commands, shutdown.
#pragma once

#include <string_view>

int runCapture();
// What --help prints: the program, its dialogue, keys, files and statuses, in German.
extern const std::string_view captureHelp;
void setupCamera();
void handleKeys();
