// DecideBookletMode: whether the binding and duplex settings of a ticket make a booklet, and
// of which scope. A booklet needs short-edge duplex: with one-sided or long-edge duplex it is
// printed as an ordinary left-bound job. Works on the records it is given; no state.
#pragma once

#include "binding_settings.h"
#include "duplex_settings.h"

namespace kx {

enum OrderMode : int {
  kPassThrough = 0,
  kJobBooklet = 1,       // set up by the job binding feature
  kDocumentBooklet = 2,  // set up by the document binding feature
};

struct BookletMode {
  int orderMode = kPassThrough;
  int bindingOption = kBindLeft;
  int duplexMode = 0;
};

// Reconciles the two records (a booklet without a duplex feature becomes short-edge duplex; a
// booklet with another duplex becomes BindLeft) and hands out the mode they give.
HRESULT DecideBookletMode(BindingSettings& binding, DuplexSettings& duplex, BookletMode* mode);

}  // namespace kx
