/*
 * Finds a named private property once, then reads each of its members by an XPath relative to that
 * node, so a member of the same name elsewhere in the ticket is never picked up.
 */
#include "property_group.h"

#include "feature_record_support.h"
#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"

namespace kx {

PropertyGroup::PropertyGroup(const PrintTicketDocument& ticket, std::u16string_view name)
    : ticket_(ticket) {
  // group_ is cleared when the select gives anything but S_OK, so a not-found result leaves
  // Found() false.
  TicketQuery query = ticket.NewQuery();
  if (SUCCEEDED(query.AddProperty(ticket.PrivatePrefix(), name)) &&
      ticket.SelectNode(query.Path(), &group_) != S_OK)
    group_.Reset();
}

HRESULT PropertyGroup::Read(std::u16string_view member, std::u16string* text) const {
  if (!text) return E_POINTER;
  if (!group_) return kElementNotFound;
  return HResultBoundary([&] {
    TicketQuery query = ticket_.NewQuery();
    HRESULT hr = query.AddProperty(ticket_.PrivatePrefix(), member);
    if (FAILED(hr)) return hr;
    // Below the group only: ".//psf:Property[...]".
    UniqueBstr path(SysAllocString((u"." + query.Path()).c_str()));
    if (!path.Get()) return E_OUTOFMEMORY;
    ComPtr<IXMLDOMNode> node;
    hr = group_->selectSingleNode(path.Get(), node.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return node ? ticket_.GetNodeValue(node.Get(), text) : kElementNotFound;
  });
}

HRESULT PropertyGroup::ReadInt(std::u16string_view member, int* value) const {
  if (!value) return E_POINTER;
  std::u16string text;
  const HRESULT hr = Read(member, &text);
  // The value is written only when the read succeeds; the read's HRESULT is returned unchanged.
  if (SUCCEEDED(hr)) *value = ParseTicketInteger(text);
  return hr;
}

}  // namespace kx
