/*
 * Checks that PartReferenceRebaser rewrites relative part references so they still reach the same
 * part after markup moves from one page part to another. A rebaser is built from the old and the
 * new part name. Rebase takes an element name, an attribute name and a value, and gives back
 * either the rebased value or the value as written. Only attributes that name parts change, and
 * only when their relative references resolve to a part inside the package.
 */
#include "part_reference_rebaser.h"

#include <gtest/gtest.h>

#include <string>

#include "kx/utf16.h"

namespace kx {
namespace {

// The old page sits three folders deep, in /Documents/1/Pages/, and the new part in the root
// folder, so a resolved reference /X becomes the relative X.
constexpr char16_t kSource[] = u"/Documents/1/Pages/1.fpage";
constexpr char16_t kSheet[] = u"/LO_NUpPage_1.xml";

TEST(PartReferenceRebaser, RelativeReferencesLeadToTheSamePartFromTheNewPage) {
  // Each value resolves against /Documents/1/Pages/ and is rewritten relative to the root folder.
  // For example, c.odttf becomes /Documents/1/Pages/c.odttf and then Documents/1/Pages/c.odttf.
  // Fragments such as #1 and the separators inside ColorConvertedBitmap and ContextColor stay as
  // written, and a prefixed element name is matched too.
  struct Case {
    const char16_t* element;
    const char16_t* attribute;
    const char16_t* value;
    const char16_t* rebased;  // null: copied as written
  } cases[] = {
      {u"Glyphs", u"FontUri", u"../../../Resources/Fonts/a.odttf", u"Resources/Fonts/a.odttf"},
      {u"Glyphs", u"FontUri", u"../Fonts/b.TTC#1", u"Documents/1/Fonts/b.TTC#1"},
      {u"Glyphs", u"FontUri", u"c.odttf", u"Documents/1/Pages/c.odttf"},
      {u"ImageBrush", u"ImageSource", u"../../../Resources/Images/d.png",
       u"Resources/Images/d.png"},
      {u"ImageBrush", u"ImageSource",
       u"{ColorConvertedBitmap ../Images/e.tif  ../../../Resources/p.icc}",
       u"{ColorConvertedBitmap Documents/1/Images/e.tif  Resources/p.icc}"},
      {u"ImageBrush", u"ImageSource", u"{ColorConvertedBitmap /Images/e.tif ../p.icc}",
       u"{ColorConvertedBitmap /Images/e.tif Documents/1/p.icc}"},
      {u"ResourceDictionary", u"Source", u"../Resources/f.dict", u"Documents/1/Resources/f.dict"},
      {u"Path", u"Fill", u"ContextColor ../../../p.icc 1,0.5,0.2,0.1",
       u"ContextColor p.icc 1,0.5,0.2,0.1"},
      {u"Path", u"Stroke", u"ContextColor ../p.icc 1,0", u"ContextColor Documents/1/p.icc 1,0"},
      {u"Glyphs", u"Fill", u"ContextColor p.icc 1,0", u"ContextColor Documents/1/Pages/p.icc 1,0"},
      {u"SolidColorBrush", u"Color", u"ContextColor\t../p.icc 1,0",
       u"ContextColor\tDocuments/1/p.icc 1,0"},
      {u"GradientStop", u"Color", u"ContextColor ../p.icc 1,0",
       u"ContextColor Documents/1/p.icc 1,0"},
      {u"xps:Glyphs", u"FontUri", u"../a.odttf", u"Documents/1/a.odttf"},  // prefixed element
      // Absolute references already lead to the part.
      {u"Glyphs", u"FontUri", u"/Resources/Fonts/a.odttf", nullptr},
      {u"Path", u"Fill", u"ContextColor /p.icc 1,0", nullptr},
      // External URIs, other kinds of value, attributes that name no part.
      {u"ImageBrush", u"ImageSource", u"http://example.com/a.png", nullptr},
      {u"ResourceDictionary", u"Source", u"file:///c:/a.dict", nullptr},
      {u"Canvas", u"NavigateUri", u"../2.fpage#top", nullptr},
      {u"Path", u"Data", u"../a", nullptr},
      {u"Path", u"Fill", u"#FF0000", nullptr},
      {u"Path", u"Fill", u"{StaticResource b}", nullptr},
      {u"ImageBrush", u"ImageSource", u"{StaticResource i}", nullptr},
      {u"Path", u"Fill", u"ContextColorX ../p.icc 1,0", nullptr},
      // References that lead to no part stay as they are.
      {u"Glyphs", u"FontUri", u"../../../../a.odttf", nullptr},  // above the root
      {u"Glyphs", u"FontUri", u"a.odttf?v=1", nullptr},
      {u"Glyphs", u"FontUri", u"", nullptr},
      {u"ImageBrush", u"ImageSource", u"{ColorConvertedBitmap}", nullptr},
  };
  // Expected results are identical in both rounds, so whatever the rebaser keeps from the first
  // round must reproduce them exactly, including the values it leaves alone.
  PartReferenceRebaser rebaser(kSource, kSheet);
  // Twice: the second round comes from what the rebaser remembers.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      const std::u16string_view value = c.value;
      EXPECT_EQ(Utf16ToUtf8(rebaser.Rebase(c.element, c.attribute, value)),
                Utf16ToUtf8(c.rebased ? c.rebased : c.value))
          << Utf16ToUtf8(c.element) << " " << Utf16ToUtf8(c.attribute) << "=" << Utf16ToUtf8(value);
    }
  }
}

TEST(PartReferenceRebaser, ReferencesClimbOutOfADeeperPage) {
  // The reverse direction: from the root folder, Resources/a.odttf resolves to /Resources/a.odttf,
  // and the page three folders down reaches it with ../../../.
  PartReferenceRebaser rebaser(u"/Sheet_1.xml", u"/Documents/1/Pages/Pad_1.fpage");
  EXPECT_EQ(Utf16ToUtf8(rebaser.Rebase(u"Glyphs", u"FontUri", u"Resources/a.odttf")),
            "../../../Resources/a.odttf");
}

TEST(PartReferenceRebaser, NothingIsRebasedWithinOneFolderOrWithoutBothNames) {
  // The reference must come back unchanged in each of these cases: the same folder, the same
  // folder spelled in another case, an empty old or new name, or an old name without a leading
  // slash. So folder names are compared without regard to case.
  const char16_t* pairs[][2] = {
      {kSource, u"/Documents/1/Pages/LO_1.xml"},
      {u"/documents/1/PAGES/1.fpage", u"/Documents/1/Pages/2.fpage"},
      {u"", kSheet},
      {kSource, u""},
      {u"Documents/1.fpage", kSheet},
  };
  for (const auto& [from, to] : pairs) {
    PartReferenceRebaser rebaser(from, to);
    EXPECT_EQ(Utf16ToUtf8(rebaser.Rebase(u"Glyphs", u"FontUri", u"../a.odttf")), "../a.odttf")
        << Utf16ToUtf8(from) << " -> " << Utf16ToUtf8(to);
  }
  // A default-constructed rebaser has no names and passes values through.
  PartReferenceRebaser none;
  EXPECT_EQ(Utf16ToUtf8(none.Rebase(u"Glyphs", u"FontUri", u"../a.odttf")), "../a.odttf");
}

}  // namespace
}  // namespace kx
