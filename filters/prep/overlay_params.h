// OverlayParams: what an overlay draws from, copied into it. GetOverlayKind says whether and
// how an overlay draws at all.
#pragma once

#include "filterpipeline.h"
#include "header_footer_settings.h"
#include "job_info_settings.h"
#include "kx/com_ptr.h"
#include "overlay_job_cache.h"
#include "scaling_settings.h"
#include "watermark_settings.h"
#include "winbase.h"

namespace kx {

enum : int { kHeaderFooterOverlay = 0, kWatermarkOverlay = 1 };
// What GetOverlayKind answers.
enum : int { kDrawsNothing = 0, kDrawsText = 1, kDrawsBitmap = 2 };

struct OverlayParams {
  int kind = kWatermarkOverlay;
  HANDLE printerHandle = nullptr;  // header/footer only
  HANDLE userToken = nullptr;      // header/footer only
  PageWatermarkSettings watermark;
  WatermarkItem chosenItem;  // the watermark item of this page
  HeaderFooterSettings headerFooter;
  ScalingSettings scaling;
  JobInfoSettings jobInfo;
  SYSTEMTIME jobTime{};  // local
  ComPtr<IPrintPipelinePropertyBag> propertyBag;
  // The job's libraries and measured texts (borrowed); null: loaded and measured at each use.
  OverlayJobCache* jobCache = nullptr;
};

// kDrawsNothing, kDrawsText or kDrawsBitmap; E_POINTER without params.
HRESULT GetOverlayKind(const OverlayParams* params, int* kind);

}  // namespace kx
