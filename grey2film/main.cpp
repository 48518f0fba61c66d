// Starts grey2film on the host machine.
#include "grey2film/grey2film.h"
#include "piclib/host/host_machine.h"

int main(int argc, char** argv) {
    return runOnHost({runGrey2film, "grey2film", false, grey2filmHelp}, {argv + 1, argv + argc});
}
