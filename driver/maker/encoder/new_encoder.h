// What every encoder's KxEncoderOpen does: a new state for the write function, or null.
#pragma once

#include <new>

#include "kxpwgenc.h"

namespace kx::maker {

// Encoder: a struct with `write` and `context` members.
template <class Encoder>
void* NewEncoder(KxEncoderWrite write, void* context) {
  if (!write) return nullptr;
  auto* encoder = new (std::nothrow) Encoder;
  if (!encoder) return nullptr;
  encoder->write = write;
  encoder->context = context;
  return encoder;
}

}  // namespace kx::maker
