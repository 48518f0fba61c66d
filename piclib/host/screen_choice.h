// Where the screen is shown: the window, the terminal, or whichever the place offers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/machine.h"

namespace pc {

enum class ScreenChoice { automatic, window, terminal };

struct ScreenOption {
    ScreenChoice choice = ScreenChoice::automatic;
    std::vector<const char*> otherArguments;
    std::string problem;  // a German line for standard error where the name is unknown
};

// --screen=window|terminal taken out of the arguments, else BITCAM_SCREEN; the last one given
// counts.
ScreenOption takeScreenOption(std::span<const char* const> arguments, std::string_view program);

// The window's display, or the terminal's where it is chosen, or where nothing is chosen and no
// display of a desktop is set (X, Wayland, or an SDL video driver named) and the terminal can
// draw. Decided when the screen is opened.
class ChosenDisplay final : public Display {
public:
    ChosenDisplay(ScreenChoice choice, Display& window, Display& terminal)
        : choice_(choice), window_(window), terminal_(terminal) {}

    bool open() override;
    void show(const VgaScreen& screen) override;
    void close() override;
    void pollBreak() override;

private:
    ScreenChoice choice_;
    Display& window_;
    Display& terminal_;
    Display* current_ = nullptr;
};

}  // namespace pc
