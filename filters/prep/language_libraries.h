// LanguageLibraries: the language libraries a job's header/footer lines load, kept loaded for
// the job so that each page's line does not map and unmap the library again. One per filter
// object, on the part loop's thread; failures are not remembered.
#pragma once

#include <map>
#include <string>

#include "windef.h"

namespace kx {

class LanguageLibraries {
 public:
  LanguageLibraries() = default;
  LanguageLibraries(const LanguageLibraries&) = delete;
  LanguageLibraries& operator=(const LanguageLibraries&) = delete;
  ~LanguageLibraries();

  // The library at path, loaded on first use and freed with the job; null (with the loader's
  // last error) when it does not load.
  HMODULE Load(const std::u16string& path);

 private:
  std::map<std::u16string, HMODULE> loaded_;
};

}  // namespace kx
