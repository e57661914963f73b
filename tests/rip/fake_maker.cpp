/*
 * Holds the one shared fake-maker record, created on its first use.
 */
#include "fake_maker.h"

namespace kx::test {

FakeMaker& TheFakeMaker() {
  static FakeMaker maker;
  return maker;
}

}  // namespace kx::test
