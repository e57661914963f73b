// What the converter keeps for a whole job: the fonts and the colour profiles its pages use,
// fetched once for the job. Made on the job's first page; each page points both caches at its
// own resource functions before it is built.
#pragma once

#include "color_profile.h"
#include "font_cache.h"
#include "kxmaker.h"

namespace kx::maker {

struct ConverterJob {
  FontCache fonts;
  ProfileCache profiles;

  void StartPage(IFixedPage* page, GetXPSFontDataFn font, GetXPSICCDataFn icc) {
    fonts.SetSource(page, font);
    profiles.SetSource(page, icc);
  }
};

}  // namespace kx::maker
