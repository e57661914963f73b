// ListFile: the INI file naming the second-pass files of a manual-duplex job, section
// "FileList", keys "1", "2", ... in the order the paths arrived. Created on the first path with a
// unique name ("kx" and a number, GetTempFileNameW) in that path's directory, or in the
// temporary directory when the path has none. Only the job's user may read or write it: the
// assistant program that reads it then prints whatever it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winerror.h"

namespace kx {

class ListFile {
 public:
  // Adds the path under the next key; creates the file first when there is none yet. A path
  // that cannot be written takes no key.
  HRESULT Add(std::u16string_view path);

  bool Exists() const { return !name_.empty(); }
  // The file's full path (at most 260 characters); empty until the first path.
  const std::u16string& Name() const { return name_; }
  unsigned Count() const { return count_; }

  // Deletes the file (DeleteFileW) and forgets it. The files it named in its own directory go
  // too: without the list nothing would print or remove them.
  void Delete();

 private:
  HRESULT Create(std::u16string_view firstPath);

  std::u16string name_;
  unsigned count_ = 0;
  std::vector<std::u16string> paths_;  // as listed
};

}  // namespace kx
