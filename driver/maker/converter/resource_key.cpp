/*
 * Builds job-wide resource keys. A page's URI is read as UTF-8. A reference has its query and
 * fragment cut, then is either lowered as an absolute name or resolved segment by segment against
 * the page's folder before lowering.
 */
#include "resource_key.h"

#include <vector>

#include "filterpipeline.h"
#include "kx/utf16.h"
#include "oleauto.h"

namespace kx::maker {
namespace {

// Only ASCII letters are lowered, so multi-byte UTF-8 sequences pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The segments of `path` onto `segments`, "." dropped and ".." taking one back; false when
// ".." climbs above the root.
bool Append(std::string_view path, std::vector<std::string_view>& segments) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty segments from doubled or trailing slashes are skipped like ".".
    if (segment.empty() || segment == ".") continue;
    if (segment != "..") {
      segments.push_back(segment);
    } else if (segments.empty()) {
      return false;
    } else {
      segments.pop_back();
    }
  }
  return true;
}

}  // namespace

std::string PageNameOf(IFixedPage* page) {
  BSTR uri = nullptr;
  if (!page || FAILED(page->GetUri(&uri)) || !uri) return {};
  std::string name = Utf16ToUtf8(std::u16string_view(uri, SysStringLen(uri)));
  SysFreeString(uri);
  return name;
}

std::string ResourceKey(std::string_view pageName, std::string_view reference) {
  const std::string_view path = reference.substr(0, reference.find_first_of("?#"));
  if (path.starts_with('/')) return Lower(std::string(path));
  // A colon marks a reference with a scheme, which is returned whole, query included.
  if (!pageName.starts_with('/') || path.empty() || path.find(':') != std::string_view::npos)
    return std::string(reference);
  std::vector<std::string_view> segments;
  // Example: page "/Documents/1/Pages/1.fpage" and "../Res/F.odttf" give segments Documents, 1,
  // Res, so the key is "/documents/1/res/f.odttf".
  if (!Append(pageName.substr(0, pageName.rfind('/')), segments) || !Append(path, segments))
    return std::string(reference);
  std::string key;
  for (std::string_view segment : segments) (key += '/') += segment;
  return Lower(std::move(key));
}

}  // namespace kx::maker
