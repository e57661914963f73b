/*
 * Checks, compares, resolves and relativises part names, which are absolute paths split on '/'.
 * PartNameKey builds the comparison key by decoding well-formed percent escapes and lowering ASCII
 * letters, so names that differ only in case or escaping get the same key. ResolvePartReference
 * turns a reference read in a part into a part name, and RelativeReference does the reverse for
 * writing. Both, like IsValidPartName, work on the segments from SplitSegments.
 * RelationshipsPartName and PartExtension derive their results from a name's last segment.
 */
#include "kx/part_name.h"

#include <vector>

namespace kx::xps {
namespace {

// Only ASCII letters change, so the bytes of UTF-8 sequences pass through as they are.
constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ToLowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte a "%XX" escape at text[i] stands for, or -1 when it is no well-formed escape.
int EscapedByte(std::string_view text, std::size_t i) {
  // Both hex digits must lie inside the text: "%4" (size 2) fails because 0 + 2 >= 2, while "%41"
  // (size 3) passes.
  if (i + 2 >= text.size()) return -1;
  const int high = HexValue(text[i + 1]);
  const int low = HexValue(text[i + 2]);
  // "%2F", for example, gives 2 * 16 + 15 = 47, which is '/'.
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool IsUnreserved(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsValidSegment(std::string_view segment) {
  // An empty segment comes from "//" or a leading or trailing slash.
  if (segment.empty() || segment.back() == '.') return false;  // also rejects "." and ".."
  for (std::size_t i = 0; i < segment.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(segment[i]);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '?' || c == '#' || c == '[' || c == ']')
      return false;
    if (c == '%') {
      const int byte = EscapedByte(segment, i);
      // A '%' without two hex digits is invalid. So is an escape for '/' or '\', or for an
      // unreserved character that must appear plainly, such as "%41" for 'A'.
      if (byte < 0 || byte == '/' || byte == '\\' || IsUnreserved(byte)) return false;
      // Skips the two hex digits just checked.
      i += 2;
    }
  }
  return true;
}

std::vector<std::string_view> SplitSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  // The "<=" yields a final empty segment after a trailing slash: "a/b/" gives "a", "b", "". An
  // empty path gives one empty segment, and the loop stops once start reaches size + 1.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string_view Directory(std::string_view partName) {
  // With no slash, rfind's npos + 1 wraps to 0, so the result is empty. "/a/b.xml" gives "/a/".
  return partName.substr(0, partName.rfind('/') + 1);
}

}  // namespace

bool IsValidPartName(std::string_view name) {
  // The root "/" alone is too short, so it is never a part name.
  if (name.size() < 2 || name.front() != '/' || name.back() == '/') return false;
  for (std::string_view segment : SplitSegments(name.substr(1)))
    if (!IsValidSegment(segment)) return false;
  return true;
}

std::string PartNameKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A malformed escape such as "%G1" is kept as literal text, only lowered. "/A%2fB" gets the
    // key "/a/b".
    const int byte = name[i] == '%' ? EscapedByte(name, i) : -1;
    if (byte >= 0) {
      key.push_back(ToLowerAscii(static_cast<char>(byte)));
      i += 2;
    } else {
      key.push_back(ToLowerAscii(name[i]));
    }
  }
  return key;
}

std::optional<std::string> ResolvePartReference(std::string_view base, std::string_view reference) {
  // A query, a fragment or a backslash makes the reference unusable as a part name.
  if (reference.empty() || reference.find_first_of("?#\\") != std::string_view::npos)
    return std::nullopt;
  const std::size_t colon = reference.find(':');
  // A colon before the first slash, or a colon with no slash at all, means a URI scheme and is
  // refused. "/x:y" passes because its slash comes first.
  if (colon != std::string_view::npos && colon < reference.find('/')) return std::nullopt;

  // With base "/Documents/1/Pages/1.fpage", the reference "../Res/f.odttf" joins to
  // "/Documents/1/Pages/../Res/f.odttf", and the loop below reduces that to
  // "/Documents/1/Res/f.odttf".
  std::string joined = reference.front() == '/'
                           ? std::string(reference)
                           : std::string(Directory(base)) + std::string(reference);
  std::vector<std::string_view> kept;
  for (std::string_view segment : SplitSegments(std::string_view(joined).substr(1))) {
    if (segment == ".") continue;
    if (segment == "..") {
      // Above the package root: refused, not dropped as RFC 3986 would, so that a package that
      // points out of itself is reported rather than quietly read as naming another part.
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string resolved;
  for (std::string_view segment : kept) (resolved += '/') += segment;
  // This catches empty segments left by "//" or a trailing slash in the reference.
  if (!IsValidPartName(resolved)) return std::nullopt;
  return resolved;
}

// From "/Documents/1/FixedDocument.fdoc" to "/Documents/1/Pages/1.fpage", fromDirs is "Documents",
// "1", "" and dirCount is 2. Both directories match, so the result is "Pages/1.fpage".
std::string RelativeReference(std::string_view from, std::string_view to) {
  const std::vector<std::string_view> fromDirs =
      SplitSegments(Directory(from).substr(1, Directory(from).size() - 1));
  const std::vector<std::string_view> toSegments = SplitSegments(to.substr(1));
  // fromDirs ends with an empty segment (the text after the last slash).
  const std::size_t dirCount = fromDirs.size() - 1;
  std::size_t common = 0;
  // "common + 1 < size" stops the target's last segment from being matched as a directory, so the
  // result always ends with the target's own last segment.
  while (common < dirCount && common + 1 < toSegments.size() &&
         PartNameKey(fromDirs[common]) == PartNameKey(toSegments[common]))
    ++common;
  std::string reference;
  // One "../" for each directory of `from` below the common prefix.
  for (std::size_t i = common; i < dirCount; ++i) reference += "../";
  for (std::size_t i = common; i < toSegments.size(); ++i) {
    reference += toSegments[i];
    if (i + 1 < toSegments.size()) reference += '/';
  }
  return reference;
}

std::string RelationshipsPartName(std::string_view partName) {
  if (partName == "/") return "/_rels/.rels";
  const std::size_t slash = partName.rfind('/');
  // "/Documents/1/FixedDocument.fdoc" gives "/Documents/1/_rels/FixedDocument.fdoc.rels".
  return std::string(partName.substr(0, slash + 1)) + "_rels/" +
         std::string(partName.substr(slash + 1)) + ".rels";
}

std::string_view PartExtension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot inside a directory name does not count, so "/a.b/c" gives an empty result. The extension
  // is returned as written, not lowered.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

}  // namespace kx::xps
