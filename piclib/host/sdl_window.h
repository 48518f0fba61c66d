// The screen's window: the planes shown through SDL; the keys typed into it go to the keyboard.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "piclib/host/key_queue.h"
#include "piclib/host/window_mailbox.h"
#include "piclib/machine.h"
#include "piclib/unique_fd.h"

namespace pc {

// Opened by InitGraph and closed by CloseGraph: 640x480 pixels at twice that size, resizable to
// any size (see pictureRect) and switched to the whole screen and back by F11 or Alt+Enter. Keys
// typed into it join the keyboard queue; closing the window (or Ctrl+C in it) is a break.
// A thread of its own does all of SDL's video work, so that showing a picture costs the program
// a copy of the planes and never the time of drawing the window.
class SdlWindow final : public Display {
public:
    SdlWindow(std::string title, KeyQueue& keys, Stopper& stopper);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open() override;  // false where SDL finds no display
    // After a failed open: why no window opened (too many open files, no display, a display
    // that could not be reached or refused the connection); empty while none failed.
    const std::string& whyNotOpened() const { return whyNotOpened_; }
    void show(const VgaScreen& screen) override;
    void close() override;
    void pollBreak() override;

private:
    std::string title_;
    KeyQueue& keys_;
    Stopper& stopper_;
    std::unique_ptr<WindowMailbox> mailbox_;  // there while the window is open
    std::thread thread_;
    std::string whyNotOpened_;
    UniqueFd wakeFd_;  // ends the window's sleep on its display
};

}  // namespace pc
