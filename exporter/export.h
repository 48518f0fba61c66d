// bitcam-export: the suite's picture files to PNG, and a film's numbered run to an animated GIF.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the tool with the command line's arguments, without the program's name. The names of
// the files written go to out, messages to err; a film's progress goes to err on one line when
// err is a terminal. Returns the exit status: 0, 1 when any file failed, 2 for a wrong call.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal);

// For a program of its own: every signal that would end it (Ctrl+C, a hang-up, a TERM, Ctrl+\,
// a crash, ...) in the middle of an output removes its temporary file before the program dies of
// the signal.
void removePendingOutputOnSignals();

inline constexpr int exportFailed = 1;
inline constexpr int wrongCall = 2;
