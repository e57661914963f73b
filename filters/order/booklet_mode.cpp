/*
 * Reconciles a ticket's binding and duplex records in place, then derives the order mode, binding
 * option and duplex mode from the adjusted records.
 */
#include "booklet_mode.h"

namespace kx {
namespace {

bool IsBooklet(int bindingOption) {
  return bindingOption == kBooklet || bindingOption == kBookletReverseFlip;
}

}  // namespace

HRESULT DecideBookletMode(BindingSettings& binding, DuplexSettings& duplex, BookletMode* mode) {
  if (!mode) return E_POINTER;
  // With source 0, a booklet whose duplex is not short-edge drops to left binding with gutter
  // control 0.
  if (duplex.source == 0) {
    const bool notShortEdge = duplex.duplex == kOneSided || duplex.duplex == kLongEdgeAutomatic ||
                              duplex.duplex == kLongEdgeManual;
    if (notShortEdge && IsBooklet(binding.binding)) {
      binding.binding = kBindLeft;
      binding.gutterControl = 0;
    }
  } else if (binding.feature == 0 && IsBooklet(binding.binding)) {
    duplex.source = 0;
    duplex.duplex = kShortEdgeAutomatic;
  }

  mode->orderMode = kPassThrough;
  // Feature 0 gives a job-wide booklet; any other feature value gives a booklet per document.
  if (IsBooklet(binding.binding))
    mode->orderMode = binding.feature == 0 ? kJobBooklet : kDocumentBooklet;
  mode->bindingOption = binding.binding;
  mode->duplexMode = duplex.mode;
  return S_OK;
}

}  // namespace kx
