// The screen's window through SDL on a thread of its own: the planes expanded through the
// palette into a streaming texture, presented without waiting for the display's refresh; typed
// keys as PC keys.
#include "piclib/host/sdl_window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "piclib/host/display_connection.h"
#include "piclib/host/formatted.h"
#include "piclib/host/key_decoding.h"
#include "piclib/host/messages.h"
#include "piclib/host/picture_fit.h"
#include "piclib/host/sdl_session.h"
#include "piclib/host/signal_free_thread.h"
#include "piclib/host/window_manager.h"
#include "piclib/unique_fd.h"

namespace pc {
namespace {

using Clock = WindowMailbox::Clock;

// About 60 pictures a second at most. Where the window cannot sleep until its display has events
// (on any display but X), it looks at them as often, so it stays responsive while the program
// sleeps or computes.
constexpr auto presentInterval = std::chrono::milliseconds(16);

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect>
        windowed;  // the place and size given up for the screen, without a manager
    int xFd = -1;  // the X connection that the window sleeps on, where it is on X
};

// Byte j of spread[b] is bit 7 - j of b: the eight pixels of one plane byte, leftmost first.
constexpr std::array<std::uint64_t, 256> makeSpread() {
    std::array<std::uint64_t, 256> spread{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned j = 0; j < 8; ++j) {
            if (b & (0x80u >> j)) spread[b] |= std::uint64_t{1} << (8 * j);
        }
    }
    return spread;
}
constexpr std::array<std::uint64_t, 256> spread = makeSpread();

constexpr std::array<std::uint32_t, 16> makeArgbPalette() {
    std::array<std::uint32_t, 16> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | defaultPalette[i];
    return argb;
}

// One scan line of the four planes as ARGB pixels, eight pixels per plane byte.
void expandLine(const VisiblePlanes& planes, int y, std::uint32_t* pixels) {
    static const std::array<std::uint32_t, 16> argb = makeArgbPalette();
    const int offset = y * bytesPerLine;
    for (int column = 0; column < bytesPerLine; ++column) {
        const std::uint64_t colours =
            spread[planes[0][offset + column]] | spread[planes[1][offset + column]] << 1 |
            spread[planes[2][offset + column]] << 2 | spread[planes[3][offset + column]] << 3;
        for (int j = 0; j < 8; ++j) *pixels++ = argb[(colours >> (8 * j)) & 0x0F];
    }
}

// SDL falls back to drivers that draw into memory only where it finds no display; they count as
// a display only when asked for by name.
bool showsOnScreen(const char* driver) {
    const std::string_view name = driver ? driver : "";
    return (name != "offscreen" && name != "dummy") || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

// The window opens at twice the screen's size where the desktop has room for it.
int windowScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (usable.w < 2 * screenWidth || usable.h < 2 * screenHeight)) {
        return 1;
    }
    return 2;
}

using scanCode::functionKey;

// The keys that the PC gives as a 0 followed by a scan code.
constexpr KeyRow<SDL_Scancode> extendedKeys[] = {
    {SDL_SCANCODE_UP, scanCode::up},         {SDL_SCANCODE_DOWN, scanCode::down},
    {SDL_SCANCODE_LEFT, scanCode::left},     {SDL_SCANCODE_RIGHT, scanCode::right},
    {SDL_SCANCODE_HOME, scanCode::home},     {SDL_SCANCODE_END, scanCode::end},
    {SDL_SCANCODE_PAGEUP, scanCode::pageUp}, {SDL_SCANCODE_PAGEDOWN, scanCode::pageDown},
    {SDL_SCANCODE_INSERT, scanCode::insert}, {SDL_SCANCODE_DELETE, scanCode::del},
    {SDL_SCANCODE_F1, functionKey(1)},       {SDL_SCANCODE_F2, functionKey(2)},
    {SDL_SCANCODE_F3, functionKey(3)},       {SDL_SCANCODE_F4, functionKey(4)},
    {SDL_SCANCODE_F5, functionKey(5)},       {SDL_SCANCODE_F6, functionKey(6)},
    {SDL_SCANCODE_F7, functionKey(7)},       {SDL_SCANCODE_F8, functionKey(8)},
    {SDL_SCANCODE_F9, functionKey(9)},       {SDL_SCANCODE_F10, functionKey(10)},
};

// The keypad's keys with Num Lock off; with it on they type digits, which come as text.
constexpr KeyRow<SDL_Scancode> keypadKeys[] = {
    {SDL_SCANCODE_KP_8, scanCode::up},     {SDL_SCANCODE_KP_2, scanCode::down},
    {SDL_SCANCODE_KP_4, scanCode::left},   {SDL_SCANCODE_KP_6, scanCode::right},
    {SDL_SCANCODE_KP_7, scanCode::home},   {SDL_SCANCODE_KP_1, scanCode::end},
    {SDL_SCANCODE_KP_9, scanCode::pageUp}, {SDL_SCANCODE_KP_3, scanCode::pageDown},
    {SDL_SCANCODE_KP_0, scanCode::insert}, {SDL_SCANCODE_KP_PERIOD, scanCode::del},
};

// The keys that give one control byte; printable keys arrive as text instead.
constexpr KeyRow<SDL_Keycode> controlKeys[] = {
    {SDLK_RETURN, enterKey},  {SDLK_KP_ENTER, enterKey}, {SDLK_BACKSPACE, backspaceKey},
    {SDLK_ESCAPE, escapeKey}, {SDLK_TAB, tabKey},
};

std::optional<std::uint8_t> extendedScanCode(SDL_Scancode key, bool numLock) {
    if (const auto code = keyOf(extendedKeys, key)) return code;
    if (numLock) return std::nullopt;
    return keyOf(keypadKeys, key);
}

// The letter of a letter key pressed with Alt (not AltGr, nor Ctrl), as the layout names it.
std::optional<char> altLetter(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0 && (key.mod & (KMOD_MODE | KMOD_CTRL)) == 0;
    if (!alt || key.sym < SDLK_a || key.sym > SDLK_z) return std::nullopt;
    return static_cast<char>(key.sym);
}

bool isBreak(const SDL_Keysym& key) {
    return key.sym == SDLK_c && (key.mod & KMOD_CTRL) != 0;
}

void takeKeyDown(const SDL_Keysym& key, std::vector<std::uint8_t>& bytes) {
    if (const auto control = keyOf(controlKeys, key.sym)) {
        bytes.push_back(*control);
    } else if (const auto code = extendedScanCode(key.scancode, (key.mod & KMOD_NUM) != 0)) {
        bytes.push_back(0);
        bytes.push_back(*code);
    }
}

void takeText(const char* utf8Text, std::vector<std::uint8_t>& bytes) {
    KeyDecoder decoder(false);
    decoder.feed(utf8Text, bytes);
    decoder.finish(bytes);
}

void closeVideo(Video& video) {
    if (video.texture) SDL_DestroyTexture(video.texture);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video = Video{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

constexpr const char* tooManyOpenFiles =
    trLater("too many open files (raise the limit with ulimit -n)");

// A window needs a few descriptors of its own: the display's connection and SDL's pipes.
bool descriptorsToSpare() {
    constexpr int needed = 4;
    UniqueFd opened[needed];
    for (UniqueFd& fd : opened) {
        fd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!fd.isValid()) return false;
    }
    return true;
}

std::string displayVariable(const char* name) {
    const char* value = SDL_getenv(name);
    return value ? value : "";
}

// Why no window opened, in words that tell the user what to mend. fallback is the driver that
// draws into memory only which SDL took when the display named could not be reached, if it took
// one.
std::string whyNoWindow(const std::string& fallback) {
    if (!descriptorsToSpare()) return tr(tooManyOpenFiles);
    const std::string display = displayVariable("DISPLAY");
    const std::string wayland = displayVariable("WAYLAND_DISPLAY");
    if (display.empty() && wayland.empty()) return tr("no display: DISPLAY is not set");
    if (fallback.empty()) {
        return formatted(tr("the display %s refused the connection"),
                         (display.empty() ? wayland : display).c_str());
    }
    return display.empty()
               ? formatted(tr("the Wayland display %s could not be reached (SDL fell back to its "
                              "%s driver, which shows no window)"),
                           wayland.c_str(), fallback.c_str())
               : formatted(tr("the X display %s could not be reached (SDL fell back to its %s "
                              "driver, which shows no window)"),
                           display.c_str(), fallback.c_str());
}

// What the display's libraries print while SDL looks for a display and sets up the window stays
// off the console; the program waits meanwhile, so nothing of its own is lost.
bool openVideo(const std::string& title, Video& video, std::string& fallback) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (const char* driver = SDL_GetCurrentVideoDriver(); !showsOnScreen(driver)) {
        fallback = driver ? driver : "";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const int scale = windowScale();
    video.window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         scale * screenWidth, scale * screenHeight, SDL_WINDOW_RESIZABLE);
    if (video.window) video.renderer = SDL_CreateRenderer(video.window, -1, 0);
    if (video.renderer) {
        video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
    }
    if (!video.texture) {
        closeVideo(video);
        return false;
    }
    video.xFd = xConnectionFd(video.window);
    SDL_StartTextInput();
    return true;
}

// The picture where it fits the window, black around it; scaled down, it is smoothed so that
// thin lines and letters stay visible.
void present(const Video& video) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(video.renderer, &width, &height) != 0) return;
    const PictureRect rect = pictureRect(width, height);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_SetTextureScaleMode(video.texture,
                            rect.width < screenWidth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    SDL_RenderCopy(video.renderer, video.texture, nullptr, &target);
    SDL_RenderPresent(video.renderer);
}

// F11 and Alt+Enter switch between the window and the whole screen; the program never sees them.
bool togglesFullscreen(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// Where a window manager stands behind the window, it is asked for the whole screen, which it
// covers fully and gives back with the window's place and size as they were. On a bare X server
// nobody answers that request: the window itself then takes the screen's place and size,
// without a frame, and gives them back.
void toggleFullscreen(Video& video) {
    if (video.windowed) {
        SDL_SetWindowBordered(video.window, SDL_TRUE);
        SDL_SetWindowPosition(video.window, video.windowed->x, video.windowed->y);
        SDL_SetWindowSize(video.window, video.windowed->w, video.windowed->h);
        video.windowed.reset();
        return;
    }
    if ((SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(video.window, 0);
        return;
    }
    if (windowManagerTakesFullscreen(video.window)) {
        SDL_SetWindowFullscreen(video.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(video.window), &screen) != 0) return;
    SDL_Rect before{};
    SDL_GetWindowPosition(video.window, &before.x, &before.y);
    SDL_GetWindowSize(video.window, &before.w, &before.h);
    video.windowed = before;
    SDL_SetWindowBordered(video.window, SDL_FALSE);
    SDL_SetWindowPosition(video.window, screen.x, screen.y);
    SDL_SetWindowSize(video.window, screen.w, screen.h);
}

void draw(const Video& video, const VisiblePlanes& planes) {
    void* pixels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(video.texture, nullptr, &pixels, &pitchBytes) != 0) return;
    auto* row = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < screenHeight; ++y, row += pitchBytes) {
        expandLine(planes, y, reinterpret_cast<std::uint32_t*>(row));
    }
    SDL_UnlockTexture(video.texture);
    present(video);
}

void takeEvents(Video& video, KeyQueue& keys) {
    std::vector<std::uint8_t> bytes;
    AltUmlauts umlauts;
    SDL_Event event;
    // One look at the display, then what it gave: a poll per event would look again each time.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
            case SDL_QUIT:
                keys.askBreak();
                break;
            case SDL_KEYDOWN:
                if (togglesFullscreen(event.key.keysym)) {
                    if (event.key.repeat == 0) toggleFullscreen(video);
                    break;
                }
                if (isBreak(event.key.keysym)) keys.askBreak();
                umlauts.settle(bytes);
                if (const auto letter = altLetter(event.key.keysym)) umlauts.pressed(*letter);
                takeKeyDown(event.key.keysym, bytes);
                break;
            case SDL_TEXTINPUT:
                if (!umlauts.tookText(event.text.text, bytes)) takeText(event.text.text, bytes);
                break;
            case SDL_WINDOWEVENT:
                // The texture still holds the last picture: show it again where the window
                // was uncovered or resized, even while the program draws nothing.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present(video);
                }
                break;
            default:
                break;
        }
    }
    umlauts.settle(bytes);
    keys.typed(bytes);
}

// Sleeps until the display has something for the window, the program wakes it, or until comes;
// true when the display has something.
bool sleepOnDisplay(const Video& video, int wakeFd, std::optional<Clock::time_point> until) {
    if (xEventsQueued(video.window)) return true;
    int timeoutMs = -1;
    if (until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
        timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
    }
    pollfd waits[] = {{video.xFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(waits, 2, timeoutMs) <= 0) return false;
    if (waits[1].revents != 0) {
        eventfd_t count = 0;
        [[maybe_unused]] const ssize_t taken = ::read(wakeFd, &count, sizeof count);
    }
    return waits[0].revents != 0;
}

// The window's thread: SDL wants its video calls and the event loop on the thread that started
// its video, so all of them are made here, from opening to closing. On X it sleeps while nothing
// happens: it wakes for the display's events, a picture posted (drawn when its time has come)
// and the end.
void runWindow(const std::string& title, WindowMailbox& mailbox, KeyQueue& keys, int wakeFd,
               std::promise<std::string> opened) {
    Video video;
    std::string fallback;
    const bool usable = openVideo(title, video, fallback);
    opened.set_value(usable ? std::string() : whyNoWindow(fallback));
    if (!usable) return;
    Clock::time_point showFrom = Clock::now();
    const bool sleeps = video.xFd >= 0;
    bool displaySpoke = true;  // what the opening brought is still to be taken
    for (;;) {
        const Clock::time_point now = Clock::now();
        const WindowMailbox::Wake wake =
            mailbox.waitForWork(showFrom, sleeps ? now : now + presentInterval);
        if (wake == WindowMailbox::Wake::stop) break;
        if (wake == WindowMailbox::Wake::picture) {
            showFrom = Clock::now() + presentInterval;
            draw(video, mailbox.takePicture());
        }
        // Events come only from the display: a picture drawn brings none unless Xlib read some.
        if (!sleeps || displaySpoke || xEventsQueued(video.window)) takeEvents(video, keys);
        if (sleeps) {
            displaySpoke = sleepOnDisplay(
                video, wakeFd, mailbox.restsUntilWoken() ? std::nullopt : std::optional(showFrom));
        }
    }
    closeVideo(video);
}

void wake(int fd) {
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

}  // namespace

SdlWindow::SdlWindow(std::string title, KeyQueue& keys, Stopper& stopper)
    : title_(std::move(title)), keys_(keys), stopper_(stopper) {}

SdlWindow::~SdlWindow() {
    close();
}

bool SdlWindow::open() {
    if (mailbox_) return true;
    auto mailbox = std::make_unique<WindowMailbox>();
    wakeFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeFd_.isValid()) {
        whyNotOpened_ = tr(tooManyOpenFiles);
        return false;
    }
    auto opened = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = opened->get_future();
    thread_ = startWithoutSignals([this, &box = *mailbox, fd = wakeFd_.get(), opened] {
        runWindow(title_, box, keys_, fd, std::move(*opened));
    });
    if (!thread_.joinable()) {
        whyNotOpened_ =
            descriptorsToSpare() ? tr("its thread could not be started") : tr(tooManyOpenFiles);
        return false;
    }
    whyNotOpened_ = answer.get();
    if (!whyNotOpened_.empty()) {
        thread_.join();
        return false;
    }
    mailbox_ = std::move(mailbox);
    return true;
}

void SdlWindow::show(const VgaScreen& screen) {
    if (!mailbox_) return;
    if (mailbox_->postPicture(screen)) wake(wakeFd_.get());
}

void SdlWindow::close() {
    if (!mailbox_) return;
    mailbox_->stopWindow();
    wake(wakeFd_.get());
    thread_.join();
    mailbox_.reset();
}

void SdlWindow::pollBreak() {
    if (!mailbox_ || !keys_.breakAsked()) return;
    close();
    stopper_.stop(breakStatus);
}

}  // namespace pc
