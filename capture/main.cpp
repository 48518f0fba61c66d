// Starts capture on the host machine.
#include "capture/capture.h"
#include "piclib/host/host_machine.h"

int main() {
    return runOnHost(runCapture, "capture", true);
}
