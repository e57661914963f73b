// Just enough of an XPS package for the maker's test tools: the fixed pages in document order
// and the bytes of any part (interleaved pieces joined), read with libzip.
#pragma once

#include <zip.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kx::maker {

class XpsPages {
 public:
  ~XpsPages();
  // False with *error set when the file is not a readable XPS package.
  bool Open(const std::string& file, std::string* error);
  const std::vector<std::string>& pages() const { return pages_; }  // part names, "/..."
  // The part's bytes; false when there is no such part.
  bool Read(const std::string& partName, std::string* bytes) const;
  // `target` (absolute or relative) resolved against the part `base`.
  static std::string Resolve(const std::string& base, const std::string& target);

 private:
  bool ReadEntry(const std::string& entry, std::string* bytes) const;
  zip_t* zip_ = nullptr;
  std::unordered_map<std::string, std::string> entries_;  // lowercase name to entry name
  std::vector<std::string> pages_;
};

}  // namespace kx::maker
