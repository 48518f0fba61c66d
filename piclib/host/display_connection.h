// The window's connection to its X display, for a thread that sleeps until the display speaks.
#pragma once

struct SDL_Window;

namespace pc {

// The descriptor of the window's X connection, readable when the display has something for it;
// -1 where the window is not on X.
int xConnectionFd(SDL_Window* window);

// True where Xlib holds events it has already read from the connection, which a wait for the
// descriptor would not see.
bool xEventsQueued(SDL_Window* window);

}  // namespace pc
