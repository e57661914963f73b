/*
 * Caches loaded modules by path for the job, and frees each one once on destruction.
 */
#include "language_libraries.h"

#include "winbase.h"

namespace kx {

LanguageLibraries::~LanguageLibraries() {
  for (const auto& [path, module] : loaded_) FreeLibrary(module);
}

HMODULE LanguageLibraries::Load(const std::u16string& path) {
  // A path that is already loaded returns the same handle without adding a reference, so the
  // destructor's single FreeLibrary balances it.
  if (const auto found = loaded_.find(path); found != loaded_.end()) return found->second;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module) loaded_.emplace(path, module);
  return module;
}

}  // namespace kx
