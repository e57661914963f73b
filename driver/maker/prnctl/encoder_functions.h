// The five functions of the encoder library, bound once per job and shared by the job's own
// stream and the second-pass files of manual duplex.
#pragma once

#include "kxpwgenc.h"

namespace kx::maker {

struct EncoderFunctions {
  KxEncoderOpenFn open = nullptr;
  KxEncoderStartPageFn startPage = nullptr;
  KxEncoderWriteRowsFn writeRows = nullptr;
  KxEncoderEndPageFn endPage = nullptr;
  KxEncoderCloseFn close = nullptr;
};

}  // namespace kx::maker
