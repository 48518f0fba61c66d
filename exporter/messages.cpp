// Messages in the terminal's character set.
#include "exporter/detail/messages.h"

#include "piclib/codepage.h"
#include "piclib/host/terminal_charset.h"

// The locale stays as the environment named it for the whole run, so one converter serves it.
std::string localText(std::string_view utf8) {
    static pc::TerminalCharset charset(pc::localeCharset());
    return charset.fromUtf8(utf8);
}

std::string shownText(std::string_view utf8) {
    return localText(withControlGlyphs(utf8));
}

void complain(std::ostream& err, std::string_view what, std::string_view reason) {
    err << shownText(std::string(toolName) + ": " + std::string(what) + ": " + std::string(reason))
        << '\n';
}
