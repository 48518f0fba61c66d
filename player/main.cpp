// Starts player on the host machine.
#include "piclib/host/host_machine.h"
#include "player/player.h"

int main(int argc, char** argv) {
    return runOnHost({runPlayer, "player", false, playerHelp}, {argv + 1, argv + argc});
}
