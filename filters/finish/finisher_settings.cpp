/*
 * Reads the finisher's requests from a print ticket: media size, mirror and poster settings, where
 * a feature the ticket leaves out keeps its default. Mirror and reverse fold into one transform
 * index. A transverse request picks one of two modes by the media's orientation and yields the
 * media as fed. Cut-out marks bring in the printable area from the capabilities the ticket manager
 * gives for the ticket. ReadFinisherSettings also writes the fed media back into the ticket.
 */
#include "finisher_settings.h"

#include <utility>

#include "kx/hresult_error.h"
#include "mirror_settings.h"
#include "poster_settings.h"

namespace kx {
namespace {

// A feature the ticket leaves out keeps the record's default.
HRESULT ReadOrAbsent(HRESULT hr) { return hr == kElementNotFound ? S_OK : hr; }

// Reverse is a half turn: with a flip across one axis it is the flip across the other.
constexpr int kTransformIndexes[3][2] = {
    {1, 2},  // MirrorImageWidth
    {2, 1},  // MirrorImageHeight
    {0, 3},  // None
};

// Cleared first so that every early return leaves no area; without a ticket manager no area is
// read.
void ReadPrintableArea(FinisherSettings& settings, IXMLDOMDocument2* ticket) {
  settings.hasPrintableArea = false;
  if (!settings.ticketManager) return;
  ComPtr<IXMLDOMDocument2> capabilities;
  if (FAILED(settings.ticketManager->GetCapabilities(ticket, &capabilities))) return;
  const PrintTicketDocument document(TicketRoot::PrintCapabilities, kPrivateKeywordsNamespace,
                                     capabilities.Get());
  ImageableAreaSettings area{};
  // An area without extent would put the marks off the page: none is drawn then.
  if (SUCCEEDED(ReadImageableArea(document, &area)) && area.extentWidth > 0 &&
      area.extentHeight > 0) {
    settings.printableArea = area;
    settings.hasPrintableArea = true;
  }
}

}  // namespace

// mirror indexes the table's rows and reverse its columns; mirror 0 with reverse 1 gives 2, a flip
// in y.
int TransformIndex(int mirror, int reverse) {
  if (mirror < 0 || mirror > 2 || reverse < 0 || reverse > 1) return 0;
  return kTransformIndexes[mirror][reverse];
}

HRESULT ReadFinisherRequests(FinisherSettings* settings, IXMLDOMDocument2* ticket,
                             MediaSizeSettings* media) {
  // The settings are reset before reading, so a failure leaves settings that change nothing, while
  // media is left untouched.
  if (!settings || !ticket || !media) return E_POINTER;
  settings->transverse = kNotTransverse;
  settings->transformIndex = 0;
  settings->cutOut = false;
  settings->hasPrintableArea = false;
  return HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, ticket);
    MediaSizeSettings read;
    MirrorSettings mirror;
    PosterSettings poster;
    // The readers run in order, and the first failure other than absence stops them.
    HRESULT hr = ReadOrAbsent(ReadMediaSize(document, &read));
    if (SUCCEEDED(hr)) hr = ReadOrAbsent(ReadMirror(document, &mirror));
    if (SUCCEEDED(hr)) hr = ReadOrAbsent(ReadPoster(document, &poster));
    if (FAILED(hr)) return hr;

    settings->cutOut = poster.cutOutLine != 0;
    // The printable area is asked for only when marks are wanted.
    if (settings->cutOut) ReadPrintableArea(*settings, ticket);
    settings->transformIndex = TransformIndex(mirror.mirror, mirror.reverse);
    // Only transverseMode 1 is a request; landscape media gives kTransverseLandscape, where only
    // the ticket changes.
    if (read.transverseMode == 1)
      settings->transverse =
          read.orientation != kLandscape ? kTransverseTurned : kTransverseLandscape;
    if (settings->transverse != kNotTransverse) {
      // A width of 210 and a height of 297 become 297 and 210, with orientation Portrait.
      std::swap(read.width, read.height);
      read.orientation = kPortrait;
    }
    *media = std::move(read);
    return S_OK;
  });
}

HRESULT WriteFeedMedia(IXMLDOMDocument2* ticket, const MediaSizeSettings& media) {
  if (!ticket) return E_POINTER;
  return HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, ticket);
    return WriteMediaSize(document, media);
  });
}

HRESULT ReadFinisherSettings(FinisherSettings* settings, IXMLDOMDocument2* ticket, bool* changed) {
  if (!changed) return E_POINTER;
  *changed = false;
  MediaSizeSettings media;
  HRESULT hr = ReadFinisherRequests(settings, ticket, &media);
  // Without a transverse request the ticket is left unchanged and changed stays false.
  if (FAILED(hr) || settings->transverse == kNotTransverse) return hr;
  hr = WriteFeedMedia(ticket, media);
  if (SUCCEEDED(hr)) *changed = true;
  return hr;
}

}  // namespace kx
