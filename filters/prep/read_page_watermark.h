// ReadPageWatermark: the watermark a ticket asks for (PageWatermark and PageWatermarkData), and
// the choice of the settings group of a page.
#pragma once

#include "print_ticket_document.h"
#include "watermark_settings.h"

namespace kx {

// Absent features and properties leave the record's values; S_OK unless the PageWatermarkData
// lookup itself fails.
HRESULT ReadPageWatermark(const PrintTicketDocument& ticket, PageWatermarkSettings* settings);

// The item of the page (from 1): with custom settings the first page has its own item and the
// others share one; otherwise every page takes the watermark settings.
const WatermarkItem& ChooseWatermarkItem(const PageWatermarkSettings& settings, UINT pageNumber);

}  // namespace kx
