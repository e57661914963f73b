#include "merge.h"

#include <unordered_map>

#include "ticket_scope.h"

namespace kx::pt {

Document Merge(Document base, Document delta, EPrintTicketScope scope) {
  KeepScope(base.children, scope);
  KeepScope(delta.children, scope);
  // Where each setting of the base is (its first occurrence): found by name, not by a scan.
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < base.children.size(); ++i)
    positions.try_emplace(SettingKey(base.children[i]), i);
  for (Element& setting : delta.children) {
    const auto [found, added] = positions.try_emplace(SettingKey(setting), base.children.size());
    if (added) {
      base.children.push_back(std::move(setting));
    } else {
      base.children[found->second] = std::move(setting);
    }
  }
  return base;
}

}  // namespace kx::pt
