// The keyboard: standard input decoded into the queue that the window feeds too, and keys and
// lines taken out of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "piclib/host/key_decoding.h"
#include "piclib/host/key_queue.h"
#include "piclib/host/terminal.h"
#include "piclib/machine.h"

namespace pc {

// Keys and lines come from the window and from standard input in the order they are typed. On a
// terminal, lines use its line editing and keys are read one by one without echo; from a pipe
// or a file, lines and keys are taken from it in order, and its end ends the input.
class HostKeyboard final : public Keyboard {
public:
    HostKeyboard(Terminal& terminal, KeyQueue& keys, Console& console);

    std::optional<bool> keyWaiting() override;
    std::optional<std::uint8_t> waitKey() override;
    std::optional<std::string> readLine() override;

private:
    bool takeInput(int timeoutMs, std::size_t maxBytes = Terminal::readChunkBytes);
    void decode(const Terminal::Typed& typed, std::vector<std::uint8_t>& keys);
    bool keyWaitsInTerminal();

    Terminal& terminal_;
    KeyQueue& keys_;
    Console& console_;
    KeyDecoder decoder_;
    bool inputEnded_ = false;
    std::uint64_t foundNothingAtUs_ = 0;  // the last look at standard input that found no key
    bool foundNothing_ = false;
};

}  // namespace pc
