// ResolveFontFile: the font file and index fontconfig picks for a LOGFONTW's face name, weight,
// slant and character set. Answers are kept for the process: fonts do not change under a job.
#pragma once

#include <cstdint>
#include <string>

#include "gdi_objects.h"

namespace kx::gdi {

struct ResolvedFont {
  FontFile file;
  std::uint32_t faceIndex = 0;
};

// False when no font at all can be found or read (ERROR_FILE_NOT_FOUND set).
bool ResolveFontFile(const LOGFONTW& logFont, ResolvedFont* resolved);

// The fontconfig language that stands for a character set, or null for none.
const char* CharsetLanguage(BYTE charset);

}  // namespace kx::gdi
