// What kxprint's end-to-end tests share: running the program, the files a run leaves and the
// names of a package's parts.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filterpipeline.h"
#include "kx/com_ptr.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "shell_command.h"

namespace kx::test {

inline Command Kxprint(const std::string& arguments) {
  return Run(Quote(KXPRINT) + " " + arguments);
}

inline std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline std::string NameOf(IUnknown* part) {
  ComPtr<IPartBase> base;
  UniqueBstr uri;
  if (FAILED(ComPtr<IUnknown>(part).As(base)) || FAILED(base->GetUri(uri.ResetAndGetAddressOf())))
    return {};
  return Utf16ToUtf8(uri.View());
}

}  // namespace kx::test
