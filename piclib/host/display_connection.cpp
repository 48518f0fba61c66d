// The X connection behind an SDL window, through the window system's own information.
#include "piclib/host/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pc {
namespace {

Display* xDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

int xConnectionFd(SDL_Window* window) {
    Display* display = xDisplay(window);
    return display ? ConnectionNumber(display) : -1;
}

bool xEventsQueued(SDL_Window* window) {
    Display* display = xDisplay(window);
    return display && XEventsQueued(display, QueuedAlready) > 0;
}

}  // namespace pc
