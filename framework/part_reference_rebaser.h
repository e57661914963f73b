// PartReferenceRebaser: keeps the relative part references of markup that moves to a part of
// another name pointing at the same parts. Each relative reference in an attribute that carries
// one (see the table in the source) is resolved against the part the markup came from and
// written relative to the part it goes to; absolute references, external URIs and references
// that resolve to no part are copied as written. Works on the attributes as they stream by;
// one per moved page, on one thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "msxml6.h"
#include "text_buffer.h"

namespace kx {

// How an attribute holds its reference: the whole value; an image's value, which may also be
// "{ColorConvertedBitmap image profile}"; a colour, whose "ContextColor profile c,c,c" form
// names a profile.
enum class ReferenceForm { kWhole, kImageSource, kColor };

class PartReferenceRebaser {
 public:
  // Rebases nothing.
  PartReferenceRebaser() = default;
  // Markup of part `from` written into part `to`. Nothing is rebased when either is no valid
  // part name or both lie in the same folder.
  PartReferenceRebaser(std::u16string_view from, std::u16string_view to);

  // The start tag's attributes as ElementCopyRules::AppendAttributes writes them, with the
  // references of element (its qualified name) rebased.
  void AppendAttributes(TextBuffer& out, std::u16string_view element, ISAXAttributes* attributes);

  // The value of attribute on element as it reads from the new part; valid until the next call.
  std::u16string_view Rebase(std::u16string_view element, std::u16string_view attribute,
                             std::u16string_view value);

 private:
  // One reference rebased; the reference itself when it stays as written.
  std::u16string_view RebaseReference(std::u16string_view reference);
  std::u16string_view RebaseValue(ReferenceForm form, std::u16string_view value);

  std::string from_;
  std::string to_;
  bool active_ = false;
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const {
      return std::hash<std::u16string_view>{}(text);
    }
  };
  // References repeat (a font on every line): each is rebased once per page, up to a bound.
  std::unordered_map<std::u16string, std::u16string, ViewHash, std::equal_to<>> rebased_;
  std::u16string value_;
};

}  // namespace kx
