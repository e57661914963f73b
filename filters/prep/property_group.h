// PropertyGroup: the members of a private property that groups others (a watermark's settings,
// the header/footer's font settings), each read as the first private property of its name
// below the group. The group is found once; each member is looked for below it only.
#pragma once

#include <string>
#include <string_view>

#include "kx/com_ptr.h"
#include "print_ticket_document.h"

namespace kx {

class PropertyGroup {
 public:
  // The first private property of that name in the document; Found() says whether there is
  // one.
  PropertyGroup(const PrintTicketDocument& ticket, std::u16string_view name);

  bool Found() const { return group_.Get() != nullptr; }
  // kElementNotFound when the group or the member is absent.
  HRESULT Read(std::u16string_view member, std::u16string* text) const;
  HRESULT ReadInt(std::u16string_view member, int* value) const;

 private:
  const PrintTicketDocument& ticket_;
  ComPtr<IXMLDOMNode> group_;
};

}  // namespace kx
