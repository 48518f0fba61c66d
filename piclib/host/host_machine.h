// The host machine: a Linux desktop with an SDL window, the terminal, SDL audio and the port.
#pragma once

#include <string_view>

// Runs a program's work function on the host and returns its exit status. Only a program that
// uses the camera port opens it: the real port at the built-in base, else the simulated camera.
int runOnHost(int (*program)(), std::string_view programName, bool usesCameraPort);
