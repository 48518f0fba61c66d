// The film player's run: dialogue, the film on the graphics screen, the end.
#include "player/player.h"

#include "piclib/pc.h"
#include "player/player_state.h"

PlayerState player;

int runPlayer() {
    player = PlayerState{};
    if (!runDialogue()) return 0;
    InitGraph();
    ClearDevice();
    OutTextXY(400, 400, "Ende : Taste druecken");
    playFilm();
    CloseGraph();
    return 0;
}
