// The tool's messages: in the user's language, in the terminal's character set.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

inline constexpr std::string_view toolName = "bitcam-export";

// UTF-8 text in the character set the locale names: UTF-8 as it stands, also where the locale
// names none (C, POSIX), and through iconv for any other such as ISO-8859-1.
std::string localText(std::string_view utf8);

// A line that holds names, which may hold anything: its control bytes as the glyphs of the
// programs' error report, so that the terminal obeys none of them, then as localText.
std::string shownText(std::string_view utf8);

// "bitcam-export: WHAT: REASON" on a line of its own, as shownText.
void complain(std::ostream& err, std::string_view what, std::string_view reason);
