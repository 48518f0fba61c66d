// The least a program on the host machine does: open its window, sound a tone, close, end. The
// speed report measures its peak memory as the floor under every program's.
#include "piclib/host/host_machine.h"
#include "piclib/pc.h"

namespace {

int openWindowOnly() {
    InitGraph();
    ClearDevice();
    speakerOn(1000);
    waitMs(20);
    speakerOff();
    CloseGraph();
    return 0;
}

}  // namespace

int main() {
    return runOnHost({openWindowOnly, "window_floor", false, {}});
}
