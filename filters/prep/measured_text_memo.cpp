/*
 * Looks up and stores measured texts by key, in a map capped at kMaxEntries.
 */
#include "measured_text_memo.h"

namespace kx {

const MeasuredText* MeasuredTextMemo::Find(const Key& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

void MeasuredTextMemo::Remember(const Key& key, const MeasuredText& measured) {
  // A key already present keeps its first entry, and once the cap is reached nothing is added.
  if (entries_.size() < kMaxEntries) entries_.emplace(key, measured);
}

}  // namespace kx
