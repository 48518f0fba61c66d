// The film player: numbered single pictures or film frames as an endless film.
#pragma once

#include <string_view>

int runPlayer();
// What --help prints: the program, its dialogue, keys, files and statuses, in German.
extern const std::string_view playerHelp;

// The console dialogue; false after the no-files end, else the state holds what to play.
bool runDialogue();
// Passes over the film until a key is waiting after one of them; the key stays unread.
void playFilm();

// Read the file of the sequence number and raise the number: a single picture, with its name
// on the status line, or a film frame, without.
void nextPicture();
void nextFilmFrame();
