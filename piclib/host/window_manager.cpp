// The window manager asked through X's own properties, which SDL does not pass on.
#include "piclib/host/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <span>

namespace pc {
namespace {

// The atoms a list property of the root window holds; empty where it is not set.
class RootAtoms {
public:
    RootAtoms(Display* display, const char* property) {
        const Atom name = XInternAtom(display, property, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        constexpr long most = 4096;
        if (XGetWindowProperty(display, DefaultRootWindow(display), name, 0, most, False,
                               AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
            data && format == 32) {
            data_ = data;
            atoms_ = {reinterpret_cast<Atom*>(data), count};
        } else if (data) {
            XFree(data);
        }
    }
    ~RootAtoms() {
        if (data_) XFree(data_);
    }
    RootAtoms(const RootAtoms&) = delete;
    RootAtoms& operator=(const RootAtoms&) = delete;

    std::span<const Atom> atoms() const { return atoms_; }

private:
    unsigned char* data_ = nullptr;
    std::span<const Atom> atoms_;
};

bool x11ManagerTakesFullscreen(Display* display) {
    // A running manager names its check window on the root; the list says what it supports.
    if (RootAtoms(display, "_NET_SUPPORTING_WM_CHECK").atoms().empty()) return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const RootAtoms supported(display, "_NET_SUPPORTED");
    return std::find(supported.atoms().begin(), supported.atoms().end(), fullscreen) !=
           supported.atoms().end();
}

}  // namespace

bool windowManagerTakesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        return x11ManagerTakesFullscreen(info.info.x11.display);
    }
    return true;
}

}  // namespace pc
