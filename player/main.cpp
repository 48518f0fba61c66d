// Starts player on the host machine.
#include "piclib/host/host_machine.h"
#include "player/player.h"

int main() {
    return runOnHost(runPlayer, "player", false);
}
