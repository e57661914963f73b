// The list file of a manual-duplex job as the assistant trusts it: an INI file with section
// "FileList", keys "1", "2", ... each naming a second-pass file. Anything it names is printed and
// then deleted, so it is read only when the list file and its directory belong to the user and
// nobody else can write them, and every file it names is a regular file of the user directly in
// the list file's own directory.
#pragma once

#include <string>
#include <vector>

namespace kx::assistant {

// At most this many files (sheets) in one list.
inline constexpr std::size_t kMaxListedFiles = 10000;

struct ListedFiles {
  std::string listFile;   // Linux path
  std::string directory;  // the list file's directory
  std::vector<std::string> files;
  std::string error;  // why the list is refused; empty when it is accepted
};

// listPath may be a Windows path (backslashes). uid: the user the files must belong to.
ListedFiles ReadListFile(const std::string& listPath, unsigned uid);

}  // namespace kx::assistant
