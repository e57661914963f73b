// BookletSendOrder: the order in which the pages of a booklet are sent so that each
// consecutive pair is one side of a folded sheet (front of sheet 1, back of sheet 1, front of
// sheet 2, ...). Pure function.
#pragma once

#include <cstddef>
#include <vector>

namespace kx {

// Position i of the result holds the index of the page sent i-th. Booklet and
// BookletReverseFlip pair the outermost pages first; any other binding option keeps the pages
// in order. A multiple of four makes whole sheets; an odd count has no order (empty result).
std::vector<std::size_t> BookletSendOrder(std::size_t count, int bindingOption);

}  // namespace kx
