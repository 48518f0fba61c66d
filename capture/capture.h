// The camera program: dialogue, live view with its key commands, shutdown.
#pragma once

int runCapture();
void setupCamera();
void handleKeys();
