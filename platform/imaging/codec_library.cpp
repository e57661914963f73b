#include "codec_library.h"

#include <dlfcn.h>

#include <string>

namespace kx::imaging {
namespace {

const CodecTable* LoadCodecs() {
#ifdef KX_CODECS_BUILT_IN
  return KxImageCodecs();
#else
  // Beside the shared object this function is in.
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&LoadCodecs), &self) || !self.dli_fname) return nullptr;
  std::string path = self.dli_fname;
  path.erase(path.find_last_of('/') + 1);
  path += "libkxcodecs.so";
  // Kept for the life of the process: its decoders' objects may outlive any owner.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) return nullptr;
  auto entry = reinterpret_cast<const CodecTable* (*)()>(dlsym(module, "KxImageCodecs"));
  return entry ? entry() : nullptr;
#endif
}

}  // namespace

const CodecTable* Codecs() {
  static const CodecTable* const table = LoadCodecs();
  return table;
}

}  // namespace kx::imaging
