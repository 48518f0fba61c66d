// The choice between the window and the terminal, by option, by environment or by the place.
#include "piclib/host/screen_choice.h"

#include <cstdlib>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/host/terminal_screen.h"

namespace pc {
namespace {

constexpr std::string_view screenOption = "--screen=";
constexpr const char* screenVariable = "BITCAM_SCREEN";

std::optional<ScreenChoice> choiceNamed(std::string_view name) {
    if (name == "window") return ScreenChoice::window;
    if (name == "terminal") return ScreenChoice::terminal;
    return std::nullopt;
}

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool desktopDisplaySet() {
    return variableSet("DISPLAY") || variableSet("WAYLAND_DISPLAY") ||
           variableSet("SDL_VIDEODRIVER");
}

}  // namespace

ScreenOption takeScreenOption(std::span<const char* const> arguments, std::string_view program) {
    ScreenOption option;
    const auto take = [&](std::string_view name, std::string_view given) {
        if (const auto choice = choiceNamed(name)) {
            option.choice = *choice;
        } else {
            option.problem = formatted(tr("%s: unknown screen \"%s\" (window or terminal)\n"),
                                       std::string(program).c_str(), std::string(given).c_str());
        }
    };
    if (const char* variable = std::getenv(screenVariable); variable && *variable) {
        take(variable, std::string(screenVariable) + "=" + variable);
    }
    for (const char* argument : arguments) {
        const std::string_view text = argument;
        if (text.starts_with(screenOption)) {
            take(text.substr(screenOption.size()), text);
        } else {
            option.otherArguments.push_back(argument);
        }
    }
    return option;
}

bool ChosenDisplay::open() {
    if (current_) return current_->open();
    const bool terminal =
        choice_ == ScreenChoice::terminal ||
        (choice_ == ScreenChoice::automatic && !desktopDisplaySet() &&
         whyTerminalCannotDraw().empty());
    current_ = terminal ? &terminal_ : &window_;
    return current_->open();
}

void ChosenDisplay::show(const VgaScreen& screen) {
    if (current_) current_->show(screen);
}

void ChosenDisplay::close() {
    if (current_) current_->close();
}

void ChosenDisplay::pollBreak() {
    if (current_) current_->pollBreak();
}

}  // namespace pc
