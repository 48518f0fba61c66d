// The film player: numbered single pictures or film frames as an endless film.
#pragma once

int runPlayer();
