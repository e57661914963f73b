/*
 * Stores parts in a std::map under exact keys. Lookup returns a pointer into the map, and Insert
 * keeps the first entry made for a key.
 */
#include "resource_part_cache.h"

namespace kx {

const ResourcePartCache::Entry* ResourcePartCache::Lookup(const std::u16string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

const ResourcePartCache::Entry& ResourcePartCache::Insert(const std::u16string& key, Entry entry) {
  // try_emplace leaves an existing entry in place and drops the new one.
  return entries_.try_emplace(key, std::move(entry)).first->second;
}

}  // namespace kx
