// FinisherSettings: what a ticket asks the finisher to do to a sheet side: mirror and reverse
// images (as one of four transforms), transverse feeding and poster cut-out marks. A value
// record read from one ticket; the ticket manager it names is borrowed, and asked only for the
// printable area of the ticket's media when cut-out marks are wanted.
#pragma once

#include "media_size_settings.h"
#include "msxml6.h"
#include "print_ticket_manager.h"

namespace kx {

enum : int { kNotTransverse = 0, kTransverseTurned = 1, kTransverseLandscape = 2 };

struct FinisherSettings {
  PrintTicketManager* ticketManager = nullptr;  // not owned
  // 1: the media is fed turned and the page content turned with it; 2: fed turned, but the
  // page is landscape already, so only the ticket changes.
  int transverse = kNotTransverse;
  int transformIndex = 0;  // 0 none, 1 flip x, 2 flip y, 3 half turn
  bool cutOut = false;
  // Read only for cut-out marks; without it the page gets neither clip nor marks.
  bool hasPrintableArea = false;
  ImageableAreaSettings printableArea{};

  // The page's markup has to change: a transform, or a clip and marks to draw.
  bool RewritesPage() const {
    return transverse == kTransverseTurned || transformIndex != 0 || (cutOut && hasPrintableArea);
  }
};

// The transform index of a mirror and reverse setting; 0 for values outside the records' range.
int TransformIndex(int mirror, int reverse);

// Fills settings from the ticket, without changing it. For a transverse request, media is the
// ticket's media as it is fed: width and height exchanged, Portrait. A reader's failure other
// than absence is the result.
HRESULT ReadFinisherRequests(FinisherSettings* settings, IXMLDOMDocument2* ticket,
                             MediaSizeSettings* media);
// Writes the media as fed (see ReadFinisherRequests) into the ticket.
HRESULT WriteFeedMedia(IXMLDOMDocument2* ticket, const MediaSizeSettings& media);

// ReadFinisherRequests, then for a transverse request WriteFeedMedia into the same ticket, which
// sets changed. Null settings, ticket or changed give E_POINTER.
HRESULT ReadFinisherSettings(FinisherSettings* settings, IXMLDOMDocument2* ticket, bool* changed);

}  // namespace kx
