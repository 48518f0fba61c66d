// The texts the suite adds around the programs' German dialogue (help, the host's lines, the
// tools' messages) in the user's language: English as written, German from the catalogue.
#pragma once

#include "piclib/translatable.h"

namespace pc {

// Takes the language of the added texts from the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG),
// with the catalogue installed beside the programs. The dialogue and the screens stay German.
void startMessages();

// english in the user's language, in UTF-8; english itself where there is no translation.
const char* tr(const char* english);

}  // namespace pc
