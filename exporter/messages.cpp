// Messages in the terminal's character set, through iconv where it is not UTF-8.
#include "exporter/detail/messages.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

namespace {

bool passesAsUtf8(const char* codeset) {
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

}  // namespace

std::string localText(std::string_view utf8) {
    const char* codeset = nl_langinfo(CODESET);
    if (passesAsUtf8(codeset)) return std::string(utf8);
    const iconv_t converter = iconv_open((std::string(codeset) + "//TRANSLIT").c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    std::string in(utf8);
    std::string out(4 * in.size() + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    while (fromLeft > 0 &&
           iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL) break;
        ++from;  // a byte that is no UTF-8 is passed over
        --fromLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - toLeft);
    return out;
}

void complain(std::ostream& err, std::string_view what, std::string_view reason) {
    err << localText(std::string(toolName) + ": " + std::string(what) + ": " + std::string(reason))
        << '\n';
}
