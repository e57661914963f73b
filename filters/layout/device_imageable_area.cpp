/*
 * Finds the imageable area the device reports for a media size, looking first in the job's cache
 * and only then asking the print ticket manager for the capabilities of a ticket. ImageableAreaOf
 * writes the media size into a clone of the lent ticket, which is made once and kept in written_
 * until RestoreMedia, and then reads through ReadCurrent. ReadCurrent asks for the capabilities of
 * that clone when there is one, and of the lent ticket otherwise. The lent ticket is taken from
 * the source callback at most once and only past a cache miss, and only successful reads enter the
 * cache.
 */
#include "device_imageable_area.h"

#include <string>

#include "kx/hresult_error.h"
#include "kx/utf16.h"
#include "sheet_media.h"

namespace kx {

namespace {

// The key joins the name, a private-or-keyword marker, the size and the orientation, so a keyword
// media "A4" of 100 by 200 with orientation 1 keys as A4|k|100x200|1, and the same size in another
// orientation gets its own entry.
std::u16string KeyOf(const MediaSizeSettings& media) {
  return media.mediaName + (media.privateName ? u"|p|" : u"|k|") +
         Utf8ToUtf16(std::to_string(media.width) + "x" + std::to_string(media.height) + "|" +
                     std::to_string(media.orientation));
}

}  // namespace

HRESULT DeviceImageableArea::ReadCurrent(const MediaSizeSettings& media,
                                         ImageableAreaSettings* area) {
  if (!area) return E_POINTER;
  const std::u16string key = KeyOf(media);
  // A hit returns without calling Ticket, so a page whose area is cached never fetches its ticket.
  if (const auto known = cache_.find(key); known != cache_.end()) {
    *area = known->second;
    return S_OK;
  }
  const HRESULT hr = AskDevice(area);
  // Failures are not cached: a later call with the same media asks the device again.
  if (SUCCEEDED(hr)) cache_[key] = *area;
  return hr;
}

IXMLDOMDocument2* DeviceImageableArea::Ticket() {
  // asked_ is set before the call, so a source that returns null is not asked again; Ticket then
  // stays null and every caller returns E_POINTER.
  if (!asked_) {
    asked_ = true;
    ticket_ = source_();
  }
  return ticket_;
}

HRESULT DeviceImageableArea::AskDevice(ImageableAreaSettings* area) {
  if (!Ticket() || !area) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<IXMLDOMDocument2> capabilities;
    // Once WriteMedia has made the clone, the capabilities are those of the written media size,
    // not of the lent ticket.
    HRESULT hr = manager_.GetCapabilities(written_ ? written_.Get() : ticket_, &capabilities);
    if (FAILED(hr)) return hr;
    // Fields are only taken when all six were read.
    ImageableAreaSettings read = *area;
    const PrintTicketDocument document(TicketRoot::PrintCapabilities, kPrivateKeywordsNamespace,
                                       capabilities.Get());
    hr = ReadImageableArea(document, &read);
    if (SUCCEEDED(hr)) *area = read;
    return hr;
  });
}

HRESULT DeviceImageableArea::ImageableAreaOf(const MediaSizeSettings& media,
                                             ImageableAreaSettings* area) {
  if (!area) return E_POINTER;
  if (const auto known = cache_.find(KeyOf(media)); known != cache_.end()) {
    *area = known->second;
    return S_OK;
  }
  // A null ticket fails here, before WriteMedia tries to clone it.
  if (!Ticket()) return E_POINTER;
  const HRESULT hr = WriteMedia(media);
  // ReadCurrent checks the cache again with the same key, misses, and asks the device through
  // written_.
  return FAILED(hr) ? hr : ReadCurrent(media, area);
}

// Dropping the clone sends ReadCurrent back to the lent ticket and makes the next WriteMedia clone
// it afresh; the media argument is not used.
void DeviceImageableArea::RestoreMedia(const MediaSizeSettings&) { written_.Reset(); }

HRESULT DeviceImageableArea::WriteMedia(const MediaSizeSettings& media) {
  // The clone is made once and reused, so each media size written overwrites the one before it.
  if (!written_) {
    const HRESULT hr = manager_.CloneTicket(Ticket(), &written_);
    if (FAILED(hr)) return hr;
  }
  return HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket, kPrivateKeywordsNamespace,
                                       written_.Get());
    return WriteMediaSize(document, media);
  });
}

// Width and height are swapped when the orientation is not of the portrait class, so 100 by 200
// becomes 200 by 100; the two middle values are always zero.
ImageableAreaSettings WholeSheet(const MediaSizeSettings& media) {
  const bool portrait = IsPortraitClass(media.orientation);
  const int width = portrait ? media.width : media.height;
  const int height = portrait ? media.height : media.width;
  return {width, height, 0, 0, width, height};
}

}  // namespace kx
