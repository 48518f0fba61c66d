// SDL's start-up settings, its shutdown, and the quiet start of its display and sound drivers.
#include "piclib/host/sdl_session.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace pc {
namespace {

void discardLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void prepareSdl(std::string_view programName) {
    const std::string name(programName);
    // Xlib turns the window's title into its properties through the locale's character set,
    // and fails in the C locale that a program starts in: the user's own is set first.
    std::setlocale(LC_CTYPE, "");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A 640x480 picture in 16 colours needs no graphics card: drawn in memory and handed to the
    // window system, the window opens without loading a GL driver (a tenth of a second on a
    // desktop without one) and each picture costs a couple of milliseconds on the window's
    // thread. SDL_RENDER_DRIVER in the environment still picks another renderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, name.c_str());
    SDL_LogSetOutputFunction(discardLog, nullptr);
}

// Everything but the sound driver, which the speaker leaves for the process end.
void quitSdl() {
    SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_AUDIO);
}

QuietStderr::QuietStderr() : savedStderr_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const UniqueFd nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (nowhere.isValid()) ::dup2(nowhere.get(), STDERR_FILENO);
}

QuietStderr::~QuietStderr() {
    if (!savedStderr_.isValid()) return;
    std::fflush(stderr);
    ::dup2(savedStderr_.get(), STDERR_FILENO);
}

}  // namespace pc
