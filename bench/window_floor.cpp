// The least a program on the host machine does: open its window, sound a tone, close, end. With
// the argument "silent" it sounds none, which is all a converter's run has of it; the speed
// report shows the tone's own cost as the difference.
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
