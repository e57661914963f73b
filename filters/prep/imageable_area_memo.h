// ImageableAreaMemo: the device's imageable area for the media size of a ticket, as the print
// ticket service reports it in the capabilities for that ticket. Key: the media name (with its
// namespace), width, height and orientation, the only settings the device's area depends on.
// The device description does not change within a job, so entries never go stale; the memo
// lives with the filter for one job on the part loop's thread. Failures are not remembered.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "media_size_settings.h"
#include "msxml6.h"
#include "print_ticket_manager.h"

namespace kx {

class ImageableAreaMemo {
 public:
  // The area for the ticket as it is now, whose media size the caller has read; the
  // capabilities' failure, kElementNotFound among them.
  HRESULT Lookup(PrintTicketManager& manager, std::u16string_view privateNamespace,
                 IXMLDOMDocument2* ticket, const MediaSizeSettings& media,
                 ImageableAreaSettings* area);

 private:
  // Name, private name, width, height, orientation.
  using Key = std::tuple<std::u16string, bool, int, int, int>;
  std::map<Key, ImageableAreaSettings> areas_;
};

}  // namespace kx
