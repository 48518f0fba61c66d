// The signals whose default ends the process, met with a last act before the process dies of them.
#pragma once

namespace pc {

// Whether the breaks (INT, TERM, HUP) count among them, or have handlers of the caller's own.
enum class Breaks { ownHandlers, deadlyToo };

// Makes lastAct run when a signal arrives whose default ends the process (Ctrl+\, crashes,
// timers, a closed pipe, the processor time limit, the real-time signals), after which the
// process dies of that very signal, so its status tells the truth and a crash leaves its core.
// lastAct may make only the calls that a signal handler may. A signal ignored by whoever started
// the program (nohup, a background job) stays ignored, as does the file size limit's SIGXFSZ,
// which is no death here: a write past the limit fails as on a full disk. For once per process.
void beforeDeadlySignals(void (*lastAct)(), Breaks breaks);

}  // namespace pc
