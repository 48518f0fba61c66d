// The rule of a numbered run of files NAME00, NAME01, ...: where it goes on and where it ends.
#pragma once

// Grey and dither series share capture's counter, so a dither series NAMEnn.9 leaves a gap in a
// run of grey series and of the film frames made of them. From number on, every reader of a run
// goes to the first number whose file it takes. A number whose file it does not take is passed
// over where it is such a gap (a dither series there and no file of the run at all: a file that
// is there but cannot be read is no gap), and ends the run elsewhere. number is left at the
// number taken or at the one that ended the run; it never wraps, so a run of any length ends.
template <typename Take, typename IsDitherGap>
bool nextInRun(long& number, Take take, IsDitherGap isDitherGap) {
    for (;; ++number) {
        if (take(number)) return true;
        if (!isDitherGap(number)) return false;
    }
}
