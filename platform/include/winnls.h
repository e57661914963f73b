// Language identifiers.
#pragma once

#include "windef.h"

using LANGID = WORD;

extern "C" {
// The language of the process's locale, as the environment names it (LC_ALL, else LC_MESSAGES,
// else LANG: "de_DE.UTF-8" gives 0x0407 German, "en_GB" 0x0809, "fr" 0x040C). A language we do
// not know, or the C and POSIX locales, give 0x0409 (English, United States).
LANGID GetSystemDefaultLangID();
}
