// The terminal's character set, as the locale names it, and text converted to and from it.
#pragma once

#include <iconv.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

// The character set that the locale of the environment (LC_ALL, LC_CTYPE, LANG) names for the
// terminal: UTF-8 when it names none, or only the plain C locale's ASCII.
std::string localeCharset();

// UTF-8 text to the terminal's character set and the terminal's bytes to UTF-8, through iconv;
// a UTF-8 terminal (or a set that iconv does not know) passes the bytes as they are.
class TerminalCharset {
public:
    explicit TerminalCharset(const std::string& name);
    ~TerminalCharset();
    TerminalCharset(const TerminalCharset&) = delete;
    TerminalCharset& operator=(const TerminalCharset&) = delete;

    bool passesThrough() const { return toTerminal_ == noConverter; }
    // A character that the set lacks becomes its nearest spelling there, else '?'.
    std::string fromUtf8(std::string_view utf8);
    // Bytes as they arrive: a character cut off at the end waits for the rest in the next call;
    // a byte that is no character of the set becomes '?'.
    std::string toUtf8(std::string_view bytes);
    // Writes UTF-8 text to stream, converted when the stream is a terminal; false, with errno
    // telling why, when it could not all be written.
    bool write(std::FILE* stream, std::string_view utf8);

private:
    static inline const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);
    iconv_t toTerminal_ = noConverter;
    iconv_t fromTerminal_ = noConverter;
    std::string unfinished_;  // the start of a character whose other bytes have not come yet
};

}  // namespace pc
