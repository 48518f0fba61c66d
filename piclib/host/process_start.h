// What a program on the host settles before anything else starts: its standard descriptors and
// the file size limit's signal.
#pragma once

namespace pc {

// Opens each of the descriptors 0, 1 and 2 that is missing on /dev/null, so that nothing opened
// later takes its number (a closed input then reads as ended input), and makes a file size limit
// a failed write rather than the death of the process, in a library's start-up as in a store.
void settleProcessStart();

}  // namespace pc
