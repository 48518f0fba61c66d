// The terminal's character set through the locale's name for it and iconv's conversions.
#include "piclib/host/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "piclib/codepage.h"

namespace pc {
namespace {

constexpr std::string_view utf8Name = "UTF-8";
constexpr char unknownCharacter = '?';

bool isUtf8(std::string_view name) {
    return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

// Converts as much of input as iconv can; gives the bytes it could not take yet (a character
// cut off at the end), and puts a '?' for each character it cannot convert at all, passing over
// as many bytes as skipped gives for it.
std::string_view convert(iconv_t converter, std::string_view input, std::string& output,
                         std::size_t (*skipped)(std::string_view)) {
    char buffer[4096];
    auto* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        if (errno == EINVAL) return {in, inLeft};  // the rest of a character is still to come
        output += unknownCharacter;                // EILSEQ: no character of the set
        const std::size_t skip = std::min(skipped({in, inLeft}), inLeft);
        in += skip;
        inLeft -= skip;
    }
    return {};
}

// The length of the UTF-8 sequence at the front, so that a character iconv cannot write is
// passed over whole.
std::size_t utf8Length(std::string_view text) {
    return decodeUtf8(text).length;
}

std::size_t oneByte(std::string_view) {
    return 1;
}

}  // namespace

std::string localeCharset() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return std::string(utf8Name);
    std::string name = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    if (name.empty() || name == "ANSI_X3.4-1968") return std::string(utf8Name);
    return name;
}

TerminalCharset::TerminalCharset(const std::string& name) {
    if (isUtf8(name)) return;
    const iconv_t toTerminal = ::iconv_open((name + "//TRANSLIT").c_str(), utf8Name.data());
    const iconv_t fromTerminal = ::iconv_open(utf8Name.data(), name.c_str());
    if (toTerminal != noConverter && fromTerminal != noConverter) {
        toTerminal_ = toTerminal;
        fromTerminal_ = fromTerminal;
        return;
    }
    if (toTerminal != noConverter) ::iconv_close(toTerminal);
    if (fromTerminal != noConverter) ::iconv_close(fromTerminal);
}

TerminalCharset::~TerminalCharset() {
    if (passesThrough()) return;
    ::iconv_close(toTerminal_);
    ::iconv_close(fromTerminal_);
}

std::string TerminalCharset::fromUtf8(std::string_view utf8) {
    if (passesThrough()) return std::string(utf8);
    std::string output;
    // The text is whole, so a sequence cut off at its end is no character either.
    if (!convert(toTerminal_, utf8, output, utf8Length).empty()) output += unknownCharacter;
    ::iconv(toTerminal_, nullptr, nullptr, nullptr, nullptr);
    return output;
}

std::string TerminalCharset::toUtf8(std::string_view bytes) {
    if (passesThrough()) return std::string(bytes);
    unfinished_.append(bytes);
    std::string output;
    unfinished_ = std::string(convert(fromTerminal_, unfinished_, output, oneByte));
    return output;
}

bool TerminalCharset::write(std::FILE* stream, std::string_view utf8) {
    const std::string text = ::isatty(::fileno(stream)) == 1 ? fromUtf8(utf8) : std::string(utf8);
    const bool whole = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && whole;
}

}  // namespace pc
