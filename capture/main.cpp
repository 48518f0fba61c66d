// Starts capture on the host machine.
#include "capture/capture.h"
#include "piclib/host/host_machine.h"

int main(int argc, char** argv) {
    return runOnHost({runCapture, "capture", true, captureHelp}, {argv + 1, argv + argc});
}
