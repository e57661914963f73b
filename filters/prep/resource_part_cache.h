// ResourcePartCache: the font and image parts the filter added to the job, by key (a font's
// face name, a watermark picture's file name; exact comparison). An entry is made on the first
// page that needs the part and never replaced, so every later page shares that part and its
// name. Lives with the filter, for one job, on the part loop's thread.
#pragma once

#include <map>
#include <string>

#include "filterpipeline.h"
#include "kx/com_ptr.h"

namespace kx {

class ResourcePartCache {
 public:
  struct Entry {
    std::u16string uri;
    ComPtr<IPartBase> part;
  };

  // The entry under key, or null.
  const Entry* Lookup(const std::u16string& key) const;
  // Adds the entry unless key has one; returns the entry kept under key.
  const Entry& Insert(const std::u16string& key, Entry entry);

 private:
  std::map<std::u16string, Entry> entries_;
};

}  // namespace kx
