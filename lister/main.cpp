// bitcam list: the pictures there are, by name.
#include "lister/list_command.h"

int main(int argc, char** argv) {
    return lister::runList({argv + 1, argv + argc});
}
