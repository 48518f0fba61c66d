// Whether a window manager stands behind the window that can put it on the whole screen.
#pragma once

struct SDL_Window;

namespace pc {

// True where the window manager takes a request for the whole screen and gives the window's
// place back after it: on X, a manager that says it supports _NET_WM_STATE_FULLSCREEN; any
// other video system (Wayland's compositors) does it itself. False on a bare X server, where
// nobody would answer the request.
bool windowManagerTakesFullscreen(SDL_Window* window);

}  // namespace pc
