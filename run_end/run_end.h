// The end of a run that shows pictures: a short tone, "Return drücken", Enter, back to text mode.
#pragma once

// The prompt at (440, 300) in the colour left current, so each program picks its own.
void endRun();
