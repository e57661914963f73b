// ReadPageHeaderFooter: the header/footer line a ticket asks for (PageHeaderFooter and the
// driver's PageHeaderFooterData).
#pragma once

#include "header_footer_settings.h"
#include "print_ticket_document.h"

namespace kx {

// Absent features and properties leave the record's values; S_OK unless the
// PageHeaderFooterData lookup itself fails. A date or time option without its two templates is
// off.
HRESULT ReadPageHeaderFooter(const PrintTicketDocument& ticket, HeaderFooterSettings* settings);

}  // namespace kx
