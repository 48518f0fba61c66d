// Grey series to film frames.
#pragma once

int runGrey2film();
