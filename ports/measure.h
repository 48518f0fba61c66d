// The time a picture's scans take on a port: register accesses of each kind timed there.
#pragma once

#include <string>

#include "piclib/machine.h"

namespace ports {

// The average time of one access of each kind, in microseconds.
struct AccessTimes {
    double dataWriteUs = 0;
    double controlWriteUs = 0;
    double statusReadUs = 0;
};

inline constexpr int accessesTimed = 5000;

// Times accessesTimed accesses of each kind, leaving the lines at rest as a picture's end does.
AccessTimes timeAccesses(pc::ParallelDevice& port);

// What the times mean for a full and a half picture, against the bus the camera was made for.
std::string scanTimesText(const std::string& port, const AccessTimes& times);

}  // namespace ports
