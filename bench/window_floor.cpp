// The least a converter's run does on the host machine: open its window, sound the 20 ms tone
// that ends the run, close, end. With the argument "silent" it sounds none; the speed report
// shows the tone's own cost as the difference.
#include <string_view>

#include "piclib/host/host_machine.h"
#include "piclib/pc.h"

namespace {

int openWindowOnly() {
    InitGraph();
    ClearDevice();
    CloseGraph();
    return 0;
}

int openWindowWithTone() {
    InitGraph();
    ClearDevice();
    speakerOn(1000);
    waitMs(20);
    speakerOff();
    CloseGraph();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool silent = argc > 1 && std::string_view(argv[1]) == "silent";
    return runOnHost({silent ? openWindowOnly : openWindowWithTone, "window_floor", false, {}});
}
