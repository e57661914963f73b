/*
 * Checks whether a delta asks for a booklet while saying nothing about duplex, then rewrites the
 * merged ticket's duplex to short-edge two-sided. Both duplex features, the job-wide one and the
 * document one, are looked at in each function, and so are both binding features.
 */
#include "booklet_duplex.h"

#include <array>

#include "ticket_queries.h"

namespace kx::pt {

namespace {

// Index 0 matters: it is the feature added when the merged ticket has no duplex setting at all.
constexpr std::array<std::string_view, 2> kDuplexFeatures{"JobDuplexAllDocumentsContiguously",
                                                          "DocumentDuplex"};
constexpr std::array<std::string_view, 2> kBindingFeatures{"JobBindAllDocuments",
                                                           "DocumentBinding"};

Element ShortEdgeOption() {
  return MakeElement(Kind::Option, Keyword("TwoSidedShortEdge"),
                     {MakeElement(Kind::ScoredProperty, Keyword("DuplexMode"),
                                  {MakeValue("string", "Automatic")})});
}

}  // namespace

bool AsksBookletWithoutDuplex(const Document& delta) {
  for (std::string_view duplex : kDuplexFeatures) {
    // Any duplex feature in the delta, whatever option it selects, means the delta decided duplex
    // itself.
    if (FindChild(delta.children, Kind::Feature, Keyword(duplex))) return false;
  }
  for (std::string_view binding : kBindingFeatures) {
    const std::string_view option = SelectedOptionName(delta, Keyword(binding));
    // Either booklet option on either binding feature counts.
    if (option == "Booklet" || option == "BookletReverseFlip") return true;
  }
  return false;
}

bool ForceShortEdgeDuplex(Document& merged) {
  bool changed = false;
  bool found = false;
  for (std::string_view duplex : kDuplexFeatures) {
    Element* feature = FindChild(merged.children, Kind::Feature, Keyword(duplex));
    found |= feature != nullptr;
    // A feature already on TwoSidedShortEdge is left alone, so a ticket that needs nothing answers
    // false.
    if (!feature || SelectedOptionName(merged, Keyword(duplex)) == "TwoSidedShortEdge") continue;
    // Every option is removed, not only the selected one, so the feature ends up holding exactly
    // the short-edge option, placed first.
    std::erase_if(feature->children,
                  [](const Element& child) { return child.kind == Kind::Option; });
    feature->children.insert(feature->children.begin(), ShortEdgeOption());
    changed = true;
  }
  // A base without any duplex setting (an application's own job ticket): completing it with
  // the device's one-sided default would undo the booklet.
  if (!found) {
    merged.children.push_back(
        MakeElement(Kind::Feature, Keyword(kDuplexFeatures[0]), {ShortEdgeOption()}));
    changed = true;
  }
  return changed;
}

}  // namespace kx::pt
