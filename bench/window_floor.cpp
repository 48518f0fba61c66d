// The least a converter's run does with its window and its sound, made with SDL alone and none
// of the programs' own code: open a window of the programs' size, clear it, sound the 20 ms tone
// that ends the run, close, end. With the argument "silent" it sounds none; the speed report
// shows the tone's own cost as the difference.
#include <SDL.h>

#include <string_view>

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int toneHz = 1000;
constexpr Uint32 toneMs = 20;

// Twice the screen where the desktop holds it, as the programs open their window.
int windowScale() {
    SDL_Rect usable{};
    const bool small = SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                       (usable.w < 2 * screenWidth || usable.h < 2 * screenHeight);
    return small ? 1 : 2;
}

void squareWave(void* phase, Uint8* stream, int lengthBytes) {
    auto& at = *static_cast<int*>(phase);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    for (int i = 0; i < lengthBytes / 2; ++i, ++at) samples[i] = (at / 24) % 2 ? 8000 : -8000;
}

// The tone on the default output where there is one; without one the wait stays, as in a run.
void soundTone() {
    int phase = 0;
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec wanted{};
        wanted.freq = 2 * 24 * toneHz;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 256;
        wanted.callback = squareWave;
        wanted.userdata = &phase;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    SDL_Delay(toneMs);
    if (device != 0) SDL_PauseAudioDevice(device, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const bool silent = argc > 1 && std::string_view(argv[1]) == "silent";
    // A 640x480 picture needs no graphics card: drawn in memory, without loading a GL driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const int scale = windowScale();
    SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, scale * screenWidth,
                                          scale * screenHeight, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (!silent) soundTone();
    // The programs leave the sound output open for the process end, so this ends as they do.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
