/*
 * Decides for each overlay whether it draws text, a bitmap or nothing. A watermark is judged by
 * its enable flag and the page's chosen item type. A header/footer is judged by its enable flag
 * and by whether any of date, time or id would be printed.
 */
#include "overlay_params.h"

namespace kx {
namespace {

int WatermarkKind(const OverlayParams& params) {
  if (params.watermark.watermark != 1) return kDrawsNothing;
  switch (params.chosenItem.type) {
    case kWatermarkText:
      return kDrawsText;
    case kWatermarkBitmap:
      return kDrawsBitmap;
    default:
      return kDrawsNothing;
  }
}

int HeaderFooterKind(const OverlayParams& params) {
  const HeaderFooterSettings& settings = params.headerFooter;
  // Date and time come from the printer's job: without a printer there are none.
  const int date = params.printerHandle ? settings.dateFormat : kDateTimeNone;
  const int time = params.printerHandle ? settings.timeFormat : kDateTimeNone;
  // A custom id with an empty custom name has nothing to print, so it counts as no id.
  const int id =
      settings.idPrint == kIdCustom && settings.customName.empty() ? kIdNone : settings.idPrint;
  if (settings.headerFooter != 1 ||
      (date == kDateTimeNone && time == kDateTimeNone && id == kIdNone))
    return kDrawsNothing;
  return kDrawsText;
}

}  // namespace

HRESULT GetOverlayKind(const OverlayParams* params, int* kind) {
  if (!params || !kind) return E_POINTER;
  *kind = params->kind == kWatermarkOverlay ? WatermarkKind(*params) : HeaderFooterKind(*params);
  return S_OK;
}

}  // namespace kx
