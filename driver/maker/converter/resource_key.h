// The key under which the converter keeps a resource part (a font, a colour profile) for the
// whole job: the part's name, resolved against the page's own name when the reference is
// relative, in lower case (part names compare without case). Two pages that reach one part by
// different relative references share it; two documents whose pages use one relative
// reference for different parts do not mix them up. A reference that cannot be resolved (no
// page name, or it climbs above the package root) is its own key.
#pragma once

#include <string>
#include <string_view>

#include "kxmaker.h"

namespace kx::maker {

// The page's part name ("/Documents/1/Pages/1.fpage"), empty when the page cannot say.
std::string PageNameOf(IFixedPage* page);

std::string ResourceKey(std::string_view pageName, std::string_view reference);

}  // namespace kx::maker
