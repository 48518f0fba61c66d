// bitcam list: the pictures there are, by name.
#include "lister/list_command.h"
#include "piclib/host/messages.h"

int main(int argc, char** argv) {
    pc::startMessages();
    return lister::runList({argv + 1, argv + argc});
}
