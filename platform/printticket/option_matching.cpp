/*
 * Matches a ticket's option against the options a capabilities feature offers, then completes the
 * matched option from the offered one. Compare looks at the first child of two scored properties,
 * and ScoreAgainst counts agreements and notes any contradiction. MatchOption keeps the candidate
 * with the highest count, the earlier one on ties. CompleteOption then copies what the offered
 * option adds, using DeviceValueWins to decide which values the device overrides.
 */
#include "option_matching.h"

#include <algorithm>

namespace kx::pt {

namespace {

enum class Agreement { Same, Different, Incomparable };

Agreement Compare(const Element& ours, const Element& offered) {
  const Element* a = ours.children.empty() ? nullptr : &ours.children.front();
  const Element* b = offered.children.empty() ? nullptr : &offered.children.front();
  // A missing value, or a value against a parameter reference, counts neither as agreement nor as
  // contradiction.
  if (!a || !b || a->kind != b->kind) return Agreement::Incomparable;
  if (a->kind == Kind::ParameterRef) {
    return a->name == b->name ? Agreement::Same : Agreement::Different;
  }
  long long x = 0;
  long long y = 0;
  // Integers compare by number, so "300" and " +300 " agree. Any other value must match in both
  // QName and text.
  const bool same = (IsInteger(a->text, &x) && IsInteger(b->text, &y))
                        ? x == y
                        : a->qnameValue == b->qnameValue && a->text == b->text;
  return same ? Agreement::Same : Agreement::Different;
}

struct Score {
  int same = 0;
  bool contradicts = false;
};

Score ScoreAgainst(const Element& option, const Element& offered) {
  Score score;
  for (const Element& scored : option.children) {
    if (scored.kind != Kind::ScoredProperty) continue;
    const Element* other = FindChild(offered.children, Kind::ScoredProperty, scored.name);
    // A scored property the offered option lacks is ignored.
    if (!other) continue;
    const Agreement agreement = Compare(scored, *other);
    score.same += agreement == Agreement::Same;
    score.contradicts |= agreement == Agreement::Different;
  }
  return score;
}

// An integer the device gives: a ticket's value for it must be an integer too, and a media size
// must be the device's own (a sheet of zero, negative or enormous size is no sheet).
bool DeviceValueWins(const Element& ours, const Element& offered) {
  const Element* a = ours.children.empty() ? nullptr : &ours.children.front();
  const Element* b = offered.children.empty() ? nullptr : &offered.children.front();
  long long device = 0;
  // The device's value can only win when it is itself an integer.
  if (!b || b->kind != Kind::Value || !IsInteger(b->text, &device)) return false;
  long long value = 0;
  // A ticket value that is not an integer, such as "A4" where the device gives 210000, is
  // replaced.
  if (!a || a->kind != Kind::Value || !IsInteger(a->text, &value)) return true;
  const bool mediaSize =
      ours.name == Keyword("MediaSizeWidth") || ours.name == Keyword("MediaSizeHeight");
  // Other integer values stay the ticket's own: a width of 215900 against the device's 210000 is
  // replaced, but a differing integer under any other name is kept.
  return mediaSize && value != device;
}

}  // namespace

const Element* MatchOption(const Element& option, const Element& capabilitiesFeature) {
  const Element* best = nullptr;
  // Starts below zero, so a named match with no agreeing values can still win.
  int bestScore = -1;
  for (const Element& offered : capabilitiesFeature.children) {
    if (offered.kind != Kind::Option) continue;
    const Score score = ScoreAgainst(option, offered);
    const bool candidate =
        option.name.Empty() ? score.same > 0 && !score.contradicts : offered.name == option.name;
    // Strictly greater, so on a tie the first offered option is kept.
    if (candidate && score.same > bestScore) {
      best = &offered;
      bestScore = score.same;
    }
  }
  return best;
}

bool CompleteOption(Element& option, const Element& offered) {
  bool replaced = false;
  if (option.name.Empty()) option.name = offered.name;
  // Clears constrained, which belongs to capabilities options and not to a ticket's.
  option.constrained = {};
  std::erase_if(option.children, [](const Element& child) { return child.kind == Kind::Property; });
  for (const Element& scored : offered.children) {
    if (scored.kind != Kind::ScoredProperty) continue;
    Element* ours = FindChild(option.children, Kind::ScoredProperty, scored.name);
    if (!ours) {
      // Missing scored properties are copied whole from the offered option.
      option.children.push_back(scored);
    } else if (DeviceValueWins(*ours, scored)) {
      *ours = scored;
      replaced = true;
    }
  }
  return replaced;
}

}  // namespace kx::pt
