// The window as the X server holds it: found by its title, grabbed from the root window.
#include "bench/window_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "piclib/vga.h"

namespace bench {
namespace {

// A thread of its own polls the X display: it finds the window by title, works out where the
// 640x480 screen lies on the root window, grabs its top left corner and turns each sampled pixel
// into a palette index. The caller's identify function reduces those to one number, and a changed
// number is stored with its time. The list of sightings is shared under the mutex, the two flags
// are atomic, and the display connection stays within the thread.
constexpr auto grabInterval = std::chrono::milliseconds(2);

std::uint64_t monotonicUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole microseconds: 3 s and 5,000,900 ns give 3,005,000, the rest cut off.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
}

// A window may go away between the question and the answer; that is no reason to stop.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler would end the process on an error such as BadWindow; returning lets
    // the failed call report through its result.
    return 0;
}

// The window of that title at or below under, or None.
Window windowTitled(Display* display, Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool found = title == name;
        XFree(name);
        if (found) return under;
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i)
        found = windowTitled(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// Where the window's 640x480 screen lies on the root window, and at what whole-number scale.
struct Placement {
    int x = 0;
    int y = 0;
    int scale = 1;
};

std::optional<Placement> placementOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    Placement place;
    // A 1300x1000 window gives min(2, 2) = 2 and margins of 10 and 20 pixels; a window smaller
    // than the screen would give 0, so 1 is the least.
    place.scale = std::max(
        1, std::min(attributes.width / pc::screenWidth, attributes.height / pc::screenHeight));
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display),
                          (attributes.width - place.scale * pc::screenWidth) / 2,
                          (attributes.height - place.scale * pc::screenHeight) / 2, &place.x,
                          &place.y, &child);
    return place;
}

std::uint8_t paletteIndexOf(unsigned long pixel) {
    const auto rgb = static_cast<std::uint32_t>(pixel & 0xFFFFFF);
    const auto found = std::find(pc::defaultPalette.begin(), pc::defaultPalette.end(), rgb);
    // 0xFF marks a colour outside the palette, such as that of another window lying on top.
    return found == pc::defaultPalette.end()
               ? 0xFF
               : static_cast<std::uint8_t>(found - pc::defaultPalette.begin());
}

std::optional<WatchedPixels> grab(Display* display, const Placement& place) {
    // Read from the root window, so whatever covers the program's window is grabbed too.
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), place.x, place.y,
                  static_cast<unsigned>(watchedWidth * place.scale),
                  static_cast<unsigned>(watchedLines * place.scale), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    WatchedPixels pixels{};
    for (int y = 0; y < watchedLines; ++y) {
        for (int x = 0; x < watchedWidth; ++x) {
            // One sample, the top left pixel of each scale by scale block, stands for the whole
            // screen pixel.
            pixels[static_cast<std::size_t>(y * watchedWidth + x)] =
                paletteIndexOf(XGetPixel(image, x * place.scale, y * place.scale));
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace

WindowWatch::WindowWatch(std::string title, std::function<int(const WatchedPixels&)> identify)
    : title_(std::move(title)), identify_(std::move(identify)) {
    // The handler applies to the whole process, so it is set before the thread makes its first X
    // call.
    XSetErrorHandler(ignoreXError);
    thread_ = std::thread([this] { watch(); });
}

WindowWatch::~WindowWatch() {
    // The flag must be set before the join, or the loop would never end.
    stopping_ = true;
    thread_.join();
}

std::vector<Sighting> WindowWatch::sightings() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(sightings_, {});
}

void WindowWatch::watch() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Window window = None;
    // Differs from the -1 for no picture, so the first grab is noted even when nothing is
    // recognised.
    int last = -2;
    while (!stopping_) {
        std::this_thread::sleep_for(grabInterval);
        if (window == None) window = windowTitled(display, DefaultRootWindow(display), title_);
        const auto place = window != None ? placementOf(display, window) : std::nullopt;
        const auto pixels = place ? grab(display, *place) : std::nullopt;
        if (!pixels) {
            window = None;  // closed, or not yet shown: looked for again
            continue;
        }
        sawWindow_ = true;
        const int picture = identify_(*pixels);
        // The last number outlives a lost window: the same picture after a reopening adds no
        // sighting.
        if (picture == last) continue;
        last = picture;
        const std::lock_guard<std::mutex> lock(mutex_);
        // The time is taken after grab and identify, so it lies slightly behind the moment shown.
        sightings_.push_back({monotonicUs(), picture});
    }
    XCloseDisplay(display);
}

}  // namespace bench
