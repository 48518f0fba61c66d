// Which camera capture uses: the real one on the port in force or the simulated one, told on
// standard error before the dialogue, or a port refused with its fix.
#pragma once

#include <optional>
#include <string>

#include "piclib/host/ppdev_port.h"

namespace pc {

struct CameraChoice {
    CameraPort camera;   // camera.port is the real camera; none means the simulated one
    int refusal = 0;     // the status to end with before the dialogue, 0 to go on
    std::string said;    // the refusal's message, or the line that names the camera in use
};

CameraChoice chooseCamera(const PortSystem& system, const PortName& name);

// What a real port without a camera on it says once; status is the value its lines are stuck at.
std::string silentPortLine(const CameraPort& camera, std::uint8_t status);

// The window's title: the program's name, and whether the camera is simulated. X keeps the
// title's Latin-1 form with the locale's bytes, so it is ASCII to read the same in every locale.
std::string windowTitle(const std::string& programName, bool simulated);

}  // namespace pc
