// The directory of the rip filter's own module file: where its encoder library and the
// manual-duplex assistant program lie.
#pragma once

#include <string>

namespace kx {

// The module file's path up to and including its last backslash, slash or colon; empty when the
// module file name cannot be read.
std::u16string ModuleDirectory();

}  // namespace kx
