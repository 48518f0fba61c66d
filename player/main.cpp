// Starts player on the host machine.
#include "player/player.h"
#include "piclib/host/host_machine.h"

int main() { return runOnHost(runPlayer, "player", false); }
