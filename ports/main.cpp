// bitcam ports: what parallel ports the machine has, which one capture would take, and how long
// a picture's scans take on one.
#include <cstdlib>
#include <string_view>

#include "piclib/host/messages.h"
#include "ports/ports.h"

int main(int argc, char** argv) {
    pc::startMessages();
    return ports::runPorts({argv + 1, argv + argc}, std::getenv(pc::portVariable));
}
