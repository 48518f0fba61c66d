// The tool's messages: German, as the whole suite speaks, in the terminal's character set.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

inline constexpr std::string_view toolName = "bitcam-export";

// UTF-8 text in the character set the locale names: UTF-8 as it stands, also where the locale
// names none (C, POSIX), and through iconv for any other such as ISO-8859-1.
std::string localText(std::string_view utf8);

// "bitcam-export: WHAT: REASON" on a line of its own.
void complain(std::ostream& err, std::string_view what, std::string_view reason);
