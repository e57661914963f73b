// JobDescription: the block that tells the printer-control library which job it prints
// (layout in kxmaker.h): size, printer name, document name, job id, 1, an empty text.
#pragma once

#include <array>
#include <string_view>

#include "kxmaker.h"

namespace kx {

using JobDescription = std::array<BYTE, kKxJobDescriptionSize>;

// Names longer than 255 characters are cut.
JobDescription MakeJobDescription(std::u16string_view printerName, std::u16string_view documentName,
                                  DWORD jobId);

}  // namespace kx
