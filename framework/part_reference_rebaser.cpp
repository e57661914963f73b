/*
 * Rewrites relative part references in attribute values. A sorted table names the element and
 * attribute pairs that carry references and the form each takes. EntriesOf finds an element's rows
 * by binary search, RebaseValue locates the reference tokens inside a value, and RebaseReference
 * resolves each token against from_ and writes it relative to to_, caching the result in rebased_.
 * The views handed back point into value_ or rebased_, so each holds only until value_ is
 * rewritten or the cache is cleared.
 */
#include "part_reference_rebaser.h"

#include <algorithm>
#include <array>
#include <span>

#include "element_copy_rules.h"
#include "kx/part_name.h"
#include "kx/utf16.h"

namespace kx {
namespace {

// One table row: an attribute of an element that names a part, and how its value holds the
// reference.
struct ReferenceAttribute {
  std::u16string_view element;
  std::u16string_view attribute;
  ReferenceForm form;
};

// Names ordered by length first: most elements are told apart by their length alone.
constexpr bool NameBefore(std::u16string_view a, std::u16string_view b) {
  // Gives the table order "Path" (4) < "Glyphs" (6) < "ImageBrush" (10) and so on; within Path,
  // "Fill" (4) comes before "Stroke" (6).
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Every attribute of page markup that can name a part, sorted by element and attribute.
constexpr std::array<ReferenceAttribute, 8> kReferenceAttributes{{
    {u"Path", u"Fill", ReferenceForm::kColor},
    {u"Path", u"Stroke", ReferenceForm::kColor},
    {u"Glyphs", u"Fill", ReferenceForm::kColor},
    {u"Glyphs", u"FontUri", ReferenceForm::kWhole},
    {u"ImageBrush", u"ImageSource", ReferenceForm::kImageSource},
    {u"GradientStop", u"Color", ReferenceForm::kColor},
    {u"SolidColorBrush", u"Color", ReferenceForm::kColor},
    {u"ResourceDictionary", u"Source", ReferenceForm::kWhole},
}};

constexpr bool ByElement(const ReferenceAttribute& a, const ReferenceAttribute& b) {
  return NameBefore(a.element, b.element) ||
         (a.element == b.element && NameBefore(a.attribute, b.attribute));
}
// equal_range in EntriesOf needs this order; the build fails if a row is added out of place.
static_assert(std::is_sorted(kReferenceAttributes.begin(), kReferenceAttributes.end(), ByElement));

// The table's entries for element (its prefix ignored); empty for most elements.
std::span<const ReferenceAttribute> EntriesOf(std::u16string_view element) {
  // "x:Glyphs" is looked up as "Glyphs".
  const std::size_t colon = element.find(u':');
  if (colon != std::u16string_view::npos) element.remove_prefix(colon + 1);
  // Compares by element only, so every row of one element comes back together; "Glyphs" gives its
  // Fill and FontUri rows.
  const auto [first, last] = std::equal_range(
      kReferenceAttributes.begin(), kReferenceAttributes.end(), ReferenceAttribute{element, {}, {}},
      [](const ReferenceAttribute& a, const ReferenceAttribute& b) {
        return NameBefore(a.element, b.element);
      });
  return {first, last};
}

const ReferenceAttribute* FindAttribute(std::span<const ReferenceAttribute> entries,
                                        std::u16string_view attribute) {
  // A linear scan is enough, since no element has more than two rows.
  for (const ReferenceAttribute& entry : entries)
    if (entry.attribute == attribute) return &entry;
  return nullptr;
}

// Once this many references are cached, the cache is emptied before the next one is added.
constexpr std::size_t kRememberedReferences = 1024;

constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The next blank-separated token of text at or after at; at moves past it.
std::u16string_view NextToken(std::u16string_view text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !IsBlank(text[at]) && text[at] != u'}') ++at;
  return text.substr(start, at - start);
}

// The folder part of a part name, as it compares.
std::string FolderKey(std::string_view name) {
  // rfind gives npos when there is no '/', and npos + 1 wraps to 0, giving an empty folder;
  // "/Documents/1/Pages/1.fpage" gives the key of "/Documents/1/Pages/".
  return xps::PartNameKey(name.substr(0, name.rfind('/') + 1));
}

}  // namespace

PartReferenceRebaser::PartReferenceRebaser(std::u16string_view from, std::u16string_view to)
    : from_(Utf16ToUtf8(from)), to_(Utf16ToUtf8(to)) {
  // Relative references read the same from any part of one folder, so nothing needs rewriting
  // then.
  active_ = xps::IsValidPartName(from_) && xps::IsValidPartName(to_) &&
            FolderKey(from_) != FolderKey(to_);
}

void PartReferenceRebaser::AppendAttributes(TextBuffer& out, std::u16string_view element,
                                            ISAXAttributes* attributes) {
  // When the rebaser is inactive, or the element carries no reference, the attributes are copied
  // exactly as ElementCopyRules would copy them.
  const std::span<const ReferenceAttribute> entries =
      active_ ? EntriesOf(element) : std::span<const ReferenceAttribute>();
  if (entries.empty()) {
    ElementCopyRules::AppendAttributes(out, attributes);
    return;
  }
  ElementCopyRules::ForEachAttribute(attributes, [&](std::u16string_view name,
                                                     std::u16string_view value) {
    const ReferenceAttribute* entry = FindAttribute(entries, name);
    // Names are matched as the reader reports them, qualified name included.
    ElementCopyRules::AppendAttribute(out, name, entry ? RebaseValue(entry->form, value) : value);
  });
}

std::u16string_view PartReferenceRebaser::Rebase(std::u16string_view element,
                                                 std::u16string_view attribute,
                                                 std::u16string_view value) {
  const ReferenceAttribute* entry =
      active_ ? FindAttribute(EntriesOf(element), attribute) : nullptr;
  return entry ? RebaseValue(entry->form, value) : value;
}

std::u16string_view PartReferenceRebaser::RebaseValue(ReferenceForm form,
                                                      std::u16string_view value) {
  constexpr std::u16string_view kBitmap = u"{ColorConvertedBitmap";
  constexpr std::u16string_view kContextColor = u"ContextColor";
  // Where the references of value lie; at most two.
  std::array<std::u16string_view, 2> references;
  std::size_t at = 0;
  if (form == ReferenceForm::kColor) {
    // Only "ContextColor" followed by a blank carries a reference; "#FF000000" or "sc#1,0,0" comes
    // back unchanged.
    if (!value.starts_with(kContextColor) || value.size() == kContextColor.size() ||
        !IsBlank(value[kContextColor.size()]))
      return value;
    at = kContextColor.size();
    // The profile is the first token: in "ContextColor p.icc 1,0,0" it is "p.icc".
    references[0] = NextToken(value, at);
  } else if (form == ReferenceForm::kImageSource && value.starts_with(u'{')) {
    // A braced value that is not a ColorConvertedBitmap is returned as written.
    if (!value.starts_with(kBitmap) || value.size() == kBitmap.size() ||
        !IsBlank(value[kBitmap.size()]))
      return value;
    at = kBitmap.size();
    references[0] = NextToken(value, at);
    // An image and a profile; when the value ends early, the second token is empty and is skipped
    // below.
    references[1] = NextToken(value, at);
  } else {
    // kWhole values, and image sources without a brace, are one reference as a whole.
    return RebaseReference(value);
  }
  value_.clear();
  std::size_t copied = 0;
  for (std::u16string_view reference : references) {
    if (reference.empty()) continue;
    // The tokens are substrings of value, so their offset is the pointer difference: for
    // "ContextColor p.icc 1,0,0", start is 13, "ContextColor " is copied, then the rebased
    // "p.icc", then copied becomes 18 and " 1,0,0" follows.
    const std::size_t start = static_cast<std::size_t>(reference.data() - value.data());
    value_.append(value.substr(copied, start - copied));
    value_.append(RebaseReference(reference));
    copied = start + reference.size();
  }
  value_.append(value.substr(copied));
  return value_;
}

std::u16string_view PartReferenceRebaser::RebaseReference(std::u16string_view reference) {
  // Empty values, absolute part names and references within the same part ("#...") are kept as
  // written.
  if (reference.empty() || reference.front() == u'/' || reference.front() == u'#') return reference;
  const auto known = rebased_.find(reference);
  if (known != rebased_.end()) return known->second;
  // The cache is cleared outright rather than trimmed; inserting alone leaves earlier entries in
  // place, so views into them stay valid until a clear.
  if (rebased_.size() >= kRememberedReferences) rebased_.clear();
  // A fragment (a face of a font collection) goes along unchanged.
  const std::size_t hash = reference.find(u'#');
  // In "a.ttc#1", only "a.ttc" is resolved; "#1" is appended back after rebasing. Without '#',
  // substr takes the whole reference.
  const std::u16string_view path = reference.substr(0, hash);
  const auto resolved = xps::ResolvePartReference(from_, Utf16ToUtf8(path));
  std::u16string rebased(reference);
  // A reference that does not resolve keeps its original text.
  if (resolved) {
    rebased = Utf8ToUtf16(xps::RelativeReference(to_, *resolved));
    if (hash != std::u16string_view::npos) rebased.append(reference.substr(hash));
  }
  // Unchanged results are cached too, so a repeat skips resolving.
  return rebased_.emplace(reference, std::move(rebased)).first->second;
}

}  // namespace kx
