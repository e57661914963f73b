// ScalingSettings: the job's page scaling request (PageScaling with its alignment and target
// paper, and the driver's PageScalingData). A plain value: readers change only what they find.
#pragma once

#include <cstdint>

#include "media_size_settings.h"
#include "print_ticket_document.h"

namespace kx {

// PageScaling options, by index.
enum : int {
  kScalingNone = 0,
  kFitToPaper = 1,
  kCustomSquare = 2,
  kFitBleedToImageable = 3,
  kFitContentToImageable = 4,
  kFitMediaToImageable = 5,
  kFitMediaToMedia = 6,
};

// ScaleOffsetAlignment options, by index.
enum : int {
  kBottomCenter = 0,
  kBottomLeft = 1,
  kBottomRight = 2,
  kCenter = 3,
  kLeftCenter = 4,
  kRightCenter = 5,
  kTopCenter = 6,
  kTopLeft = 7,
  kTopRight = 8,
};

struct ScalingSettings {
  int option = kScalingNone;
  int scale = 100;          // percent
  int offsetWidth = 4233;   // microns
  int offsetHeight = 4233;  // microns
  int alignment = kCenter;
  MediaSizeSettings targetMedia;  // FitMediaSize
  int scalePrintableArea = 0;     // carried, changes no arithmetic
  int correctFixedPageSize = 0;   // makes the scaling plan active
  std::int16_t fitToCustomPaperTemp = 256;

  bool operator==(const ScalingSettings&) const = default;
};

// S_OK (absent features keep their defaults) or a DOM failure.
HRESULT ReadPageScaling(const PrintTicketDocument& ticket, ScalingSettings* record);
// Replaces PageScaling and PageScalingData with the record's option, alignment, target paper,
// CorrectFixedPageSize and FitToCustomPaperTemp. E_INVALIDARG for an option or alignment out of
// range; the first failure otherwise.
HRESULT WritePageScaling(const PrintTicketDocument& ticket, const ScalingSettings& record);

}  // namespace kx
