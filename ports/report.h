// What bitcam ports says of a surveyed machine: each port, what capture would take and why, the
// cases in which no port appears, each with its fix.
#pragma once

#include <string>

#include "piclib/host/port_name.h"
#include "piclib/host/ppdev_port.h"
#include "ports/survey.h"

namespace ports {

struct Report {
    std::string text;
    int status = 1;  // 0 when capture would find a usable real port
};

// trial is what opening the port in force as capture does it gave.
Report reportOn(const Survey& survey, const pc::PortName& inForce, const pc::CameraPort& trial);

}  // namespace ports
