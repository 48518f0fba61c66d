// The screen's window: the planes shown through SDL, and the keys typed into it.
#pragma once

#include <memory>
#include <string>

#include "piclib/host/key_queue.h"
#include "piclib/machine.h"

namespace pc {

// Opened by InitGraph and closed by CloseGraph: 640x480 pixels at twice that size, resizable
// and scaled by whole numbers. Closing the window (or Ctrl+C in it) is a break.
class SdlWindow final : public Display {
public:
    SdlWindow(std::string title, KeyQueue& keys, Stopper& stopper);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open() override;  // false where SDL finds no display
    void show(const VgaScreen& screen) override;
    void close() override;
    void pump() override;
    bool isOpen() const { return sdl_ != nullptr; }

    struct Sdl;

private:
    void present();

    std::string title_;
    KeyQueue& keys_;
    Stopper& stopper_;
    std::unique_ptr<Sdl> sdl_;
};

}  // namespace pc
