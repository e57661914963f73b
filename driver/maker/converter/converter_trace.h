// The converter's trace: what it could not use and what it did instead (a missing colour
// profile, a broken font). Each distinct message is written once per process to standard error
// (where the spooler or CUPS keeps it), so a fault repeated on every page is told once. Tests
// may catch the messages instead.
#pragma once

#include <functional>
#include <string_view>

namespace kx::maker {

void Trace(std::string_view message);

// Messages go to `sink` instead of standard error (every one, not only the first of each kind)
// until it is reset with an empty function.
void SetTraceSink(std::function<void(std::string_view)> sink);

}  // namespace kx::maker
