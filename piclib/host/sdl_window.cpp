// The screen's window through SDL: the planes expanded through the palette into a streaming
// texture, presented without waiting for the display's refresh; typed keys as PC keys.
#include "piclib/host/sdl_window.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "piclib/host/key_decoding.h"
#include "piclib/host/sdl_session.h"

namespace pc {

struct SdlWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

namespace {

constexpr int textureBytesPerPixel = 4;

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
void expandLine(const VgaScreen& screen, int y, std::uint32_t* pixels) {
    static const std::array<std::uint32_t, 16> argb = makeArgbPalette();
    const int offset = y * bytesPerLine;
    for (int column = 0; column < bytesPerLine; ++column) {
        const std::uint64_t colours = spread[screen.planes[0][offset + column]] |
                                      spread[screen.planes[1][offset + column]] << 1 |
                                      spread[screen.planes[2][offset + column]] << 2 |
                                      spread[screen.planes[3][offset + column]] << 3;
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

// The keys that the PC gives as a 0 followed by a scan code.
std::optional<std::uint8_t> extendedScanCode(SDL_Scancode key, bool numLock) {
    switch (key) {
        case SDL_SCANCODE_UP:
            return scanCode::up;
        case SDL_SCANCODE_DOWN:
            return scanCode::down;
        case SDL_SCANCODE_LEFT:
            return scanCode::left;
        case SDL_SCANCODE_RIGHT:
            return scanCode::right;
        case SDL_SCANCODE_HOME:
            return scanCode::home;
        case SDL_SCANCODE_END:
            return scanCode::end;
        case SDL_SCANCODE_PAGEUP:
            return scanCode::pageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return scanCode::pageDown;
        case SDL_SCANCODE_INSERT:
            return scanCode::insert;
        case SDL_SCANCODE_DELETE:
            return scanCode::del;
        default:
            break;
    }
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        return static_cast<std::uint8_t>(scanCode::f1 + (key - SDL_SCANCODE_F1));
    }
    if (numLock) return std::nullopt;  // the keypad then types digits, which come as text
    switch (key) {
        case SDL_SCANCODE_KP_8:
            return scanCode::up;
        case SDL_SCANCODE_KP_2:
            return scanCode::down;
        case SDL_SCANCODE_KP_4:
            return scanCode::left;
        case SDL_SCANCODE_KP_6:
            return scanCode::right;
        case SDL_SCANCODE_KP_7:
            return scanCode::home;
        case SDL_SCANCODE_KP_1:
            return scanCode::end;
        case SDL_SCANCODE_KP_9:
            return scanCode::pageUp;
        case SDL_SCANCODE_KP_3:
            return scanCode::pageDown;
        case SDL_SCANCODE_KP_0:
            return scanCode::insert;
        case SDL_SCANCODE_KP_PERIOD:
            return scanCode::del;
        default:
            return std::nullopt;
    }
}

// The keys that give one control byte; printable keys arrive as text instead.
std::optional<std::uint8_t> controlKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return enterKey;
        case SDLK_BACKSPACE:
            return backspaceKey;
        case SDLK_ESCAPE:
            return escapeKey;
        case SDLK_TAB:
            return tabKey;
        default:
            return std::nullopt;
    }
}

bool isBreak(const SDL_Keysym& key) {
    return key.sym == SDLK_c && (key.mod & KMOD_CTRL) != 0;
}

void pushKeys(KeyQueue& keys, const std::vector<std::uint8_t>& bytes) {
    for (const std::uint8_t byte : bytes) keys.push_back({byte, true});
}

void takeKeyDown(const SDL_Keysym& key, KeyQueue& keys) {
    if (const auto control = controlKey(key.sym)) {
        pushKeys(keys, {*control});
    } else if (const auto code = extendedScanCode(key.scancode, (key.mod & KMOD_NUM) != 0)) {
        pushKeys(keys, {0, *code});
    }
}

void takeText(const char* utf8Text, KeyQueue& keys) {
    KeyDecoder decoder(false);
    std::vector<std::uint8_t> bytes;
    decoder.feed(utf8Text, bytes);
    decoder.finish(bytes);
    pushKeys(keys, bytes);
}

}  // namespace

SdlWindow::SdlWindow(std::string title, KeyQueue& keys, Stopper& stopper)
    : title_(std::move(title)), keys_(keys), stopper_(stopper) {}

SdlWindow::~SdlWindow() {
    close();
}

bool SdlWindow::open() {
    if (sdl_) return true;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    if (!showsOnScreen(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    auto sdl = std::make_unique<Sdl>();
    const int scale = windowScale();
    sdl->window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   scale * screenWidth, scale * screenHeight, SDL_WINDOW_RESIZABLE);
    if (sdl->window) sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
    if (sdl->renderer) {
        SDL_RenderSetLogicalSize(sdl->renderer, screenWidth, screenHeight);
        SDL_RenderSetIntegerScale(sdl->renderer, SDL_TRUE);
        sdl->texture = SDL_CreateTexture(sdl->renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
    }
    sdl_ = std::move(sdl);
    if (!sdl_->texture) {
        close();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void SdlWindow::show(const VgaScreen& screen) {
    if (!sdl_) return;
    void* pixels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(sdl_->texture, nullptr, &pixels, &pitchBytes) != 0) return;
    auto* row = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < screenHeight; ++y, row += pitchBytes) {
        expandLine(screen, y, reinterpret_cast<std::uint32_t*>(row));
    }
    SDL_UnlockTexture(sdl_->texture);
    present();
}

void SdlWindow::present() {
    SDL_SetRenderDrawColor(sdl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl_->renderer);
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_->renderer);
}

void SdlWindow::close() {
    if (!sdl_) return;
    if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
    if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    sdl_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::pump() {
    if (!sdl_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                stopper_.stop(breakStatus);
                break;
            case SDL_KEYDOWN:
                if (isBreak(event.key.keysym)) stopper_.stop(breakStatus);
                takeKeyDown(event.key.keysym, keys_);
                break;
            case SDL_TEXTINPUT:
                takeText(event.text.text, keys_);
                break;
            case SDL_WINDOWEVENT:
                // The texture still holds the last picture: show it again where the window
                // was uncovered or resized, even while the program draws nothing.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present();
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace pc
