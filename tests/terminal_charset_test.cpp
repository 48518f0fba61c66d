// The terminal's character set: UTF-8 text out to it and its bytes back in, through iconv.
#include "piclib/host/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Checks the conversion object in both directions: exact round trips, characters the target set
// lacks, and input cut inside a character. The last test checks the set's name taken from the
// locale. The rows put UTF-8 beside the raw bytes of the set, and an unknown set name must pass
// text through unchanged.
struct Conversion {
    const char* charset;
    std::string utf8;
    std::string terminal;
};

TEST(TerminalCharset, ConvertsBothWaysAsTheSetSpellsIt) {
    const Conversion rows[] = {
        {"ISO-8859-1", "Verzögerungszeit Ä", "Verz\xF6gerungszeit \xC4"},
        {"ISO-8859-15", "Überschreiben ? \u20AC",
         "\xDC"
         "berschreiben ? \xA4"},
        {"UTF-8", "Return drücken", "Return drücken"},
        {"no such set", "Return drücken", "Return drücken"},
    };
    for (const Conversion& row : rows) {
        pc::TerminalCharset charset(row.charset);
        EXPECT_EQ(charset.fromUtf8(row.utf8), row.terminal) << row.charset;
        EXPECT_EQ(charset.toUtf8(row.terminal), row.utf8) << row.charset;
    }
}

TEST(TerminalCharset, ACharacterTheSetLacksBecomesItsNearestSpellingOrAQuestionMark) {
    pc::TerminalCharset latin1("ISO-8859-1");
    EXPECT_EQ(latin1.fromUtf8("\u2591a\u20AC\xC3"), "?aEUR?");  // shade, a, euro, a cut-off ä
}

TEST(TerminalCharset, ACharacterSplitBetweenTwoReadsComesWholeWithTheSecond) {
    pc::TerminalCharset japanese("EUC-JP");
    // 0xC6 is the first half of a two-byte character, so it is held in the object; both reads must
    // go through the same one, in this order.
    EXPECT_EQ(japanese.toUtf8("a\xC6"), "a");
    EXPECT_EQ(japanese.toUtf8("\xFC"
                              "b"),
              "\u65E5"
              "b");
    EXPECT_EQ(japanese.toUtf8("\xFF"), "?");  // no byte of the set
}

TEST(TerminalCharset, ThePlainCLocaleMeansUtf8) {
    const char* found = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = found ? found : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(pc::localeCharset(), "UTF-8");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(pc::localeCharset(), "UTF-8");
    if (found) {
        ::setenv("LC_ALL", saved.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
