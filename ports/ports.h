// The bitcam ports command: its arguments answered on the real machine.
#pragma once

#include <span>

#include "piclib/host/port_name.h"

namespace ports {

// No arguments: the report, status 0 when capture would find a usable real port, else 1.
// --measure PORT: the scan times on that port, 0, or 1 when it cannot be claimed. --help and
// --version: 0.
// Anything else: 2. variable is BITCAM_PORT's value, or null.
int runPorts(std::span<const char* const> arguments, const char* variable);

}  // namespace ports
