// Starts grey2film on the host machine.
#include "grey2film/grey2film.h"
#include "piclib/host/host_machine.h"

int main() {
    return runOnHost(runGrey2film, "grey2film", false);
}
