// Starts grey2bmp on the host machine.
#include "grey2bmp/grey2bmp.h"
#include "piclib/host/host_machine.h"

int main(int argc, char** argv) {
    return runOnHost({runGrey2bmp, "grey2bmp", false, grey2bmpHelp}, {argv + 1, argv + argc});
}
