#include "list_file.h"

#include "kx/wide_format.h"
#include "securitybaseapi.h"
#include "winbase.h"

namespace kx {
namespace {

// The last error as an HRESULT; a failure even when the call left no error code.
HRESULT LastFailure() {
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The directory of a path (before its last backslash or slash); empty when it has none.
std::u16string DirectoryOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut));
}

// Leaves the file to its owner alone: an empty DACL, which the assistant running as the job's
// user still passes. (Not a null DACL: that would let anyone replace what gets printed.)
HRESULT MakePrivate(const std::u16string& file) {
  ACL acl{};
  SECURITY_DESCRIPTOR descriptor{};
  if (!InitializeAcl(&acl, sizeof acl, ACL_REVISION) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE) ||
      !SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, &descriptor))
    return LastFailure();
  return S_OK;
}

}  // namespace

HRESULT ListFile::Create(std::u16string_view firstPath) {
  std::u16string directory = DirectoryOf(firstPath);
  if (directory.empty()) {
    WCHAR temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return LastFailure();
    directory.assign(temp, length);
  }
  WCHAR name[MAX_PATH] = {};
  if (GetTempFileNameW(directory.c_str(), u"kx", 0, name) == 0) return LastFailure();
  const HRESULT hr = MakePrivate(name);
  if (FAILED(hr)) {
    DeleteFileW(name);
    return hr;
  }
  name_ = name;
  return S_OK;
}

HRESULT ListFile::Add(std::u16string_view path) {
  if (!Exists()) {
    const HRESULT hr = Create(path);
    if (FAILED(hr)) return hr;
  }
  const std::u16string key = WideFormat(u"%u", count_ + 1);
  const std::u16string value(path);
  if (!WritePrivateProfileStringW(u"FileList", key.c_str(), value.c_str(), name_.c_str()))
    return LastFailure();
  ++count_;
  paths_.push_back(value);
  return S_OK;
}

void ListFile::Delete() {
  if (!Exists()) return;
  const std::u16string directory = DirectoryOf(name_);
  for (const std::u16string& path : paths_)
    if (DirectoryOf(path) == directory) DeleteFileW(path.c_str());
  DeleteFileW(name_.c_str());
  name_.clear();
  count_ = 0;
  paths_.clear();
}

}  // namespace kx
