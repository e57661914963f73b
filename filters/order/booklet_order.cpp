#include "booklet_order.h"

#include <numeric>

#include "binding_settings.h"

namespace kx {

std::vector<std::size_t> BookletSendOrder(std::size_t count, int bindingOption) {
  if (count % 2 != 0) return {};
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (bindingOption != kBooklet && bindingOption != kBookletReverseFlip) return order;
  for (std::size_t k = 0; k < count / 2; ++k) {
    const std::size_t lo = k;
    const std::size_t hi = count - 1 - k;
    // The outer page of a side alternates between the two halves from sheet side to side.
    const bool outerFirst = (k % 2 == 0) == (bindingOption == kBooklet);
    order[2 * k] = outerFirst ? hi : lo;
    order[2 * k + 1] = outerFirst ? lo : hi;
  }
  return order;
}

}  // namespace kx
