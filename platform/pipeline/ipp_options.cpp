/*
 * Each NAME=VALUE pair is looked up by name in a sorted option table and handed to that option's
 * apply function. The function parses the value and records the driver feature choice in one
 * shared Settings record, overwriting whatever an earlier pair set. Once every pair has applied,
 * Render writes a print ticket holding only the features whose fields were set, in a fixed order
 * that does not depend on the pairs' order. The first unknown name or rejected value stops the
 * conversion and yields an error line listing what is accepted instead of a ticket. Custom media
 * size, gutter and scale percent are written as ParameterInit elements after the feature that
 * refers to them.
 */
#include "ipp_options.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kx::pipeline {
namespace {

// One page size: the keyword written after "psk:" and the size in microns, e.g. a4 is 210000 by
// 297000. Custom sizes carry the option "CustomMediaSize", which WriteMedia tests for.
struct Media {
  std::string_view option;  // the PageMediaSize option, without "psk:"
  int width;                // microns
  int height;
};

// A square resolution and the QualitativeResolution keyword written with it, e.g. 600dpi carries
// Normal.
struct ResolutionChoice {
  int dpi;
  std::string_view quality;  // its QualitativeResolution
};

// What the options ask for; a feature is written only when one of its options was given.
struct Settings {
  // Every string_view stored here points into a static table or a literal, never into the caller's
  // value text, so Settings stays valid after the pairs are gone.
  std::optional<Media> media;
  std::optional<std::string_view> orientation;
  std::optional<std::string_view> duplex;
  std::optional<int> pagesPerSheet;
  std::optional<std::string_view> direction;
  std::optional<std::string_view> border;
  std::optional<std::string_view> scaling;
  // Percent, 1 to 400. Set only together with scaling "psk:CustomSquare", and cleared again by
  // print-scaling and fit-to-page.
  std::optional<int> scale;
  std::optional<std::string_view> mirror;
  // Kept even when false: an explicit booklet=off still makes WriteBinding write the binding
  // feature.
  std::optional<bool> booklet;
  std::optional<std::string_view> gutterEdge;
  // 0 after kx-gutter=none; since that is still a value, the binding feature is written with its
  // gutter control Off.
  std::optional<int> gutter;  // microns
  std::optional<int> poster;
  std::optional<ResolutionChoice> resolution;
  std::optional<std::string_view> quality;
};

// One accepted value word and what it maps to; tables of these are scanned by Lookup.
template <class Value>
struct Word {
  std::string_view word;
  Value value;
};

// Linear scan in table order, returning the first entry whose word matches exactly
// (case-sensitive); nullopt when none does.
template <class Value, std::size_t N>
std::optional<Value> Lookup(const Word<Value> (&words)[N], std::string_view word) {
  for (const Word<Value>& entry : words)
    if (entry.word == word) return entry.value;
  return std::nullopt;
}

// Parses the whole text as a decimal int in [low, high]. Empty text, a leading '+', trailing
// characters or a value outside int give nullopt, e.g. "12mm" fails because from_chars stops at
// 'm'.
std::optional<int> Integer(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Millimetres with up to two decimals, as microns; bounded so no overflow.
std::optional<int> Millimetres(std::string_view text) {
  // Splits at the first '.': "10.5" gives 10000 + 5×100 = 10500 microns and "10.05" gives 10000 +
  // 5×10 = 10050. "10." and ".5" are refused because one side is empty.
  const std::size_t point = text.find('.');
  const auto whole = Integer(text.substr(0, point), 0, 100000);
  if (!whole) return std::nullopt;
  int microns = *whole * 1000;
  if (point == std::string_view::npos) return microns;
  const std::string_view fraction = text.substr(point + 1);
  // A second '.' is refused, either by the size check or by Integer.
  if (fraction.empty() || fraction.size() > 2 || !Integer(fraction, 0, 99)) return std::nullopt;
  return microns + *Integer(fraction, 0, 99) * (fraction.size() == 1 ? 100 : 10);
}

std::optional<bool> Boolean(std::string_view value) {
  // Exact lower-case words only; "True" or "1" gives nullopt and so a bad-value error.
  static constexpr Word<bool> kWords[] = {{"true", true},   {"on", true},   {"yes", true},
                                          {"false", false}, {"off", false}, {"no", false}};
  return Lookup(kWords, value);
}

// PWG self-describing names and the common names CUPS and lp users write.
constexpr Word<Media> kMedia[] = {
    {"iso_a3_297x420mm", {"ISOA3", 297000, 420000}},
    {"a3", {"ISOA3", 297000, 420000}},
    {"iso_a4_210x297mm", {"ISOA4", 210000, 297000}},
    {"a4", {"ISOA4", 210000, 297000}},
    {"iso_a5_148x210mm", {"ISOA5", 148000, 210000}},
    {"a5", {"ISOA5", 148000, 210000}},
    {"iso_a6_105x148mm", {"ISOA6", 105000, 148000}},
    {"a6", {"ISOA6", 105000, 148000}},
    {"iso_b4_250x353mm", {"ISOB4", 250000, 353000}},
    {"b4", {"ISOB4", 250000, 353000}},
    {"iso_b5_176x250mm", {"ISOB5Envelope", 176000, 250000}},
    {"b5", {"ISOB5Envelope", 176000, 250000}},
    {"jis_b4_257x364mm", {"JISB4", 257000, 364000}},
    {"jis-b4", {"JISB4", 257000, 364000}},
    {"jis_b5_182x257mm", {"JISB5", 182000, 257000}},
    {"jis-b5", {"JISB5", 182000, 257000}},
    {"na_letter_8.5x11in", {"NorthAmericaLetter", 215900, 279400}},
    {"letter", {"NorthAmericaLetter", 215900, 279400}},
    {"na_legal_8.5x14in", {"NorthAmericaLegal", 215900, 355600}},
    {"legal", {"NorthAmericaLegal", 215900, 355600}},
    {"na_executive_7.25x10.5in", {"NorthAmericaExecutive", 184150, 266700}},
    {"executive", {"NorthAmericaExecutive", 184150, 266700}},
    {"na_invoice_5.5x8.5in", {"NorthAmericaStatement", 139700, 215900}},
    {"statement", {"NorthAmericaStatement", 139700, 215900}},
    {"na_ledger_11x17in", {"NorthAmericaTabloid", 279400, 431800}},
    {"tabloid", {"NorthAmericaTabloid", 279400, 431800}},
    {"na_number-10_4.125x9.5in", {"NorthAmericaNumber10Envelope", 104775, 241300}},
    {"env10", {"NorthAmericaNumber10Envelope", 104775, 241300}},
    {"na_monarch_3.875x7.5in", {"NorthAmericaMonarchEnvelope", 98425, 190500}},
    {"monarch", {"NorthAmericaMonarchEnvelope", 98425, 190500}},
    {"iso_dl_110x220mm", {"ISODLEnvelope", 110000, 220000}},
    {"dl", {"ISODLEnvelope", 110000, 220000}},
    {"iso_c5_162x229mm", {"ISOC5Envelope", 162000, 229000}},
    {"c5", {"ISOC5Envelope", 162000, 229000}},
};

// Table names are tried first, so "iso_a4_210x297mm" becomes the standard A4 option and not a
// custom size, even though it ends in "mm".
bool ApplyMedia(std::string_view value, Settings& settings) {
  if (const auto media = Lookup(kMedia, value)) {
    settings.media = *media;
    return true;
  }
  // A custom size "WxHmm"; the print ticket service holds it to the device's custom range.
  if (!value.ends_with("mm")) return false;
  value.remove_suffix(2);
  // E.g. "210x297.5mm": stripping "mm" leaves "210x297.5", which splits at the first 'x' into
  // 210000 and 297500 microns.
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  const auto width = Millimetres(value.substr(0, x));
  const auto height = Millimetres(value.substr(x + 1));
  // A zero side is refused. A missing side fails Millimetres on empty text, e.g. "x297mm".
  if (!width || !height || *width == 0 || *height == 0) return false;
  settings.media = Media{"CustomMediaSize", *width, *height};
  return true;
}

bool ApplyOrientation(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {
      {"3", "Portrait"}, {"4", "Landscape"}, {"5", "ReverseLandscape"}, {"6", "ReversePortrait"}};
  settings.orientation = Lookup(kWords, value);
  return settings.orientation.has_value();
}

bool ApplySides(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {
      {"one-sided", "OneSided"},
      {"two-sided-long-edge", "TwoSidedLongEdge"},
      {"two-sided-short-edge", "TwoSidedShortEdge"}};
  settings.duplex = Lookup(kWords, value);
  return settings.duplex.has_value();
}

// Only these counts are accepted; 6, for example, is refused.
bool ApplyNumberUp(std::string_view value, Settings& settings) {
  static constexpr Word<int> kWords[] = {{"1", 1}, {"2", 2},   {"4", 4},
                                         {"9", 9}, {"16", 16}, {"25", 25}};
  settings.pagesPerSheet = Lookup(kWords, value);
  return settings.pagesPerSheet.has_value();
}

// The device places pages in rows or columns from the top only; bottom-up layouts are refused.
bool ApplyNumberUpLayout(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {{"lrtb", "RightBottom"},
                                                      {"rltb", "LeftBottom"},
                                                      {"tblr", "BottomRight"},
                                                      {"tbrl", "BottomLeft"}};
  settings.direction = Lookup(kWords, value);
  return settings.direction.has_value();
}

// kx-dashed maps to the BorderLine option BreakLine, which WriteNUp writes with a "kx:" prefix.
bool ApplyPageBorder(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {
      {"none", "None"}, {"single", "SolidLine"}, {"kx-dashed", "BreakLine"}};
  settings.border = Lookup(kWords, value);
  return settings.border.has_value();
}

// These values carry their own prefix, unlike the other tables, because WriteScaling writes them
// as they are: "FitToPaper" is a kx option while "None" is psk.
bool ApplyPrintScaling(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {{"none", "psk:None"},
                                                      {"fit", "kx:FitToPaper"}};
  settings.scaling = Lookup(kWords, value);
  // Drops any earlier percent, so "scaling=150 print-scaling=fit" ends as fit with no scale
  // parameter.
  settings.scale.reset();
  return settings.scaling.has_value();
}

bool ApplyFitToPage(std::string_view value, Settings& settings) {
  const auto fit = Boolean(value);
  if (!fit) return false;
  // Same vocabulary as print-scaling: true means fit, false means none.
  settings.scaling = *fit ? "kx:FitToPaper" : "psk:None";
  settings.scale.reset();
  return true;
}

bool ApplyScaling(std::string_view value, Settings& settings) {
  // E.g. "150" gives scale 150 with scaling psk:CustomSquare; "0" and "401" are out of range.
  settings.scale = Integer(value, 1, 400);
  settings.scaling = "psk:CustomSquare";
  return settings.scale.has_value();
}

bool ApplyMirror(std::string_view value, Settings& settings) {
  const auto mirror = Boolean(value);
  // An invalid word leaves any earlier mirror setting as it was and returns false.
  if (mirror) settings.mirror = *mirror ? "MirrorImageWidth" : "None";
  return mirror.has_value();
}

bool ApplyBooklet(std::string_view value, Settings& settings) {
  settings.booklet = Boolean(value);
  return settings.booklet.has_value();
}

// "left:10mm": the edge bound and the gutter width (0 to 30 mm); "none" takes the gutter away.
bool ApplyGutter(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kEdges[] = {
      {"left", "BindLeft"}, {"right", "BindRight"}, {"top", "BindTop"}, {"bottom", "BindBottom"}};
  // "none" sets gutter 0 at BindLeft. Since gutter then has a value, the binding feature is still
  // written, with the gutter control Off.
  if (value == "none") {
    settings.gutterEdge = "BindLeft";
    settings.gutter = 0;
    return true;
  }
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos || !value.ends_with("mm")) return false;
  const auto edge = Lookup(kEdges, value.substr(0, colon));
  // The width text lies between the colon and the trailing "mm". For "left:10mm" (size 9, colon 4)
  // that is substr(5, 9 − 4 − 3 = 2) = "10", which gives 10000 microns. The ends_with check puts
  // the colon before the last two characters, so the length never goes below zero.
  const auto width = Millimetres(value.substr(colon + 1, value.size() - colon - 3));
  // 30000 microns is the 30 mm ceiling; 0 is allowed, e.g. "top:0mm".
  if (!edge || !width || *width > 30000) return false;
  settings.gutterEdge = edge;
  settings.gutter = width;
  return true;
}

bool ApplyPoster(std::string_view value, Settings& settings) {
  static constexpr Word<int> kWords[] = {{"4", 4}, {"9", 9}, {"16", 16}, {"25", 25}};
  settings.poster = Lookup(kWords, value);
  return settings.poster.has_value();
}

bool ApplyQuality(std::string_view value, Settings& settings) {
  static constexpr Word<std::string_view> kWords[] = {
      {"3", "Draft"}, {"4", "Normal"}, {"5", "High"}};
  settings.quality = Lookup(kWords, value);
  return settings.quality.has_value();
}

// Both the single-number and the WxH forms are accepted, but only square resolutions. Each
// resolution carries a fixed quality keyword into QualitativeResolution.
bool ApplyResolution(std::string_view value, Settings& settings) {
  static constexpr Word<ResolutionChoice> kWords[] = {
      {"150dpi", {150, "Draft"}},      {"200dpi", {200, "Draft"}},
      {"300dpi", {300, "Draft"}},      {"600dpi", {600, "Normal"}},
      {"1200dpi", {1200, "High"}},     {"150x150dpi", {150, "Draft"}},
      {"200x200dpi", {200, "Draft"}},  {"300x300dpi", {300, "Draft"}},
      {"600x600dpi", {600, "Normal"}}, {"1200x1200dpi", {1200, "High"}}};
  settings.resolution = Lookup(kWords, value);
  return settings.resolution.has_value();
}

// A table row: the public description plus the function that parses one value into Settings,
// returning false to reject it.
struct IppOption {
  IppOptionInfo info;
  bool (*apply)(std::string_view value, Settings& settings);
};

// Sorted by name: looked up by binary search.
constexpr IppOption kOptions[] = {
    {{"booklet", "on off (true false)", "off"}, ApplyBooklet},
    {{"fit-to-page", "true false", "false"}, ApplyFitToPage},
    {{"kx-gutter", "EDGE:Nmm (EDGE left right top bottom, N 0 to 30), none", "none"}, ApplyGutter},
    {{"kx-poster", "4 9 16 25 (sheets per page)", "off"}, ApplyPoster},
    {{"media",
      "a3 a4 a5 a6 b4 b5 jis-b4 jis-b5 letter legal executive statement tabloid env10 monarch "
      "dl c5, their PWG names (iso_a4_210x297mm, na_letter_8.5x11in ...), WxHmm",
      "a4"},
     ApplyMedia},
    {{"mirror", "true false", "false"}, ApplyMirror},
    {{"number-up", "1 2 4 9 16 25", "1"}, ApplyNumberUp},
    {{"number-up-layout", "lrtb rltb tblr tbrl", "lrtb"}, ApplyNumberUpLayout},
    {{"orientation-requested", "3 4 5 6", "3"}, ApplyOrientation},
    {{"page-border", "none single kx-dashed", "none"}, ApplyPageBorder},
    {{"print-quality", "3 4 5", "4"}, ApplyQuality},
    {{"print-scaling", "none fit", "none"}, ApplyPrintScaling},
    {{"printer-resolution", "150dpi 200dpi 300dpi 600dpi 1200dpi", "600dpi"}, ApplyResolution},
    {{"scaling", "1 to 400 (percent)", "100"}, ApplyScaling},
    {{"sides", "one-sided two-sided-long-edge two-sided-short-edge", "one-sided"}, ApplySides},
};

// Binary search needs kOptions sorted by name in byte order; a row added out of order can make its
// own name or a neighbour's unfindable. lower_bound gives the first name not less than the key, so
// the equality check turns a near miss such as "number" into nullptr.
const IppOption* FindOption(std::string_view name) {
  const auto found = std::lower_bound(
      std::begin(kOptions), std::end(kOptions), name,
      [](const IppOption& option, std::string_view key) { return option.info.name < key; });
  return found != std::end(kOptions) && found->info.name == name ? found : nullptr;
}

// Declares the psf, psk, xsd, xsi and kx prefixes that every element Render writes relies on.
constexpr std::string_view kTicketStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:kx=\"http://schemas.kexley.example/printing/2026/keywords\">\n";
constexpr std::string_view kTicketEnd = "</psf:PrintTicket>\n";

// Writes one integer ScoredProperty. It shares its name with the parsing Integer above; the
// argument types choose between the two.
std::string Integer(std::string_view name, int value) {
  return "<psf:ScoredProperty name=\"" + std::string(name) +
         "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(value) +
         "</psf:Value></psf:ScoredProperty>";
}

// An empty option writes an unnamed <psf:Option>. inner goes inside the option, e.g.
// Feature("psk:PageOrientation", "psk:Portrait") gives a one-line feature with an empty option
// body.
std::string Feature(std::string_view name, std::string_view option, std::string_view inner = {}) {
  std::string text = "<psf:Feature name=\"" + std::string(name) + "\"><psf:Option";
  if (!option.empty()) text += " name=\"" + std::string(option) + "\"";
  return text + ">" + std::string(inner) + "</psf:Option></psf:Feature>";
}

// A top-level parameter value that a ParameterRef inside a feature points to; each one ends with
// its own newline.
std::string ParameterInit(std::string_view name, int value) {
  return "<psf:ParameterInit name=\"" + std::string(name) +
         "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(value) +
         "</psf:Value></psf:ParameterInit>\n";
}

void WriteMedia(const Settings& s, std::string& out) {
  if (!s.media) return;
  // Custom sizes refer to parameters, which the ParameterInit lines below the feature set, while
  // table sizes write their width and height inline.
  const bool custom = s.media->option == "CustomMediaSize";
  std::string size;
  if (custom) {
    size =
        "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:ParameterRef "
        "name=\"psk:PageMediaSizeMediaSizeWidth\"/></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:ParameterRef "
        "name=\"psk:PageMediaSizeMediaSizeHeight\"/></psf:ScoredProperty>";
  } else {
    size = Integer("psk:MediaSizeWidth", s.media->width) +
           Integer("psk:MediaSizeHeight", s.media->height);
  }
  out += Feature("psk:PageMediaSize", "psk:" + std::string(s.media->option), size) + "\n";
  if (custom) {
    out += ParameterInit("psk:PageMediaSizeMediaSizeWidth", s.media->width);
    out += ParameterInit("psk:PageMediaSizeMediaSizeHeight", s.media->height);
  }
}

// Pages per sheet, their order and the borders are one feature: given together or defaulted.
// A booklet puts two pages on each side unless number-up says otherwise.
void WriteNUp(const Settings& s, std::string& out) {
  // A booklet on its own forces this feature with two pages per sheet; booklet=off counts as not
  // given here.
  const bool booklet = s.booklet.value_or(false);
  // When any one of the three is given, the others take their defaults, e.g. number-up=4 alone
  // writes 4 pages, RightBottom and None.
  if (!s.pagesPerSheet && !s.direction && !s.border && !booklet) return;
  out += "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option>" +
         Integer("psk:PagesPerSheet", s.pagesPerSheet.value_or(booklet ? 2 : 1)) + "</psf:Option>" +
         Feature("psk:PresentationDirection",
                 "psk:" + std::string(s.direction.value_or("RightBottom"))) +
         Feature("kx:BorderLine", "kx:" + std::string(s.border.value_or("None"))) +
         "</psf:Feature>\n";
}

// Booklet and gutter are options of the one binding feature.
void WriteBinding(const Settings& s, std::string& out) {
  // Written when booklet was given at all, on or off, or when a gutter was set, including the 0
  // from kx-gutter=none.
  if (!s.booklet && !s.gutter) return;
  // Booklet on takes the option over any gutter edge; the gutter width still goes into the
  // parameter.
  const std::string option = s.booklet.value_or(false)
                                 ? "psk:Booklet"
                                 : "psk:" + std::string(s.gutterEdge.value_or("BindLeft"));
  // 0 both switches the gutter control to Off and is the value the ParameterInit carries.
  const int gutter = s.gutter.value_or(0);
  out += "<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option name=\"" + option +
         "\"><psf:ScoredProperty name=\"psk:BindingGutter\"><psf:ParameterRef "
         "name=\"psk:JobBindAllDocumentsGutter\"/></psf:ScoredProperty>"
         "<psf:ScoredProperty name=\"kx:DependOnDuplex\"><psf:Value "
         "xsi:type=\"xsd:string\">True</psf:Value></psf:ScoredProperty></psf:Option>"
         "<psf:Property name=\"kx:BindingOptionControl\"><psf:Value "
         "xsi:type=\"xsd:string\">On</psf:Value></psf:Property>" +
         Feature("kx:BindingGutterControl", gutter > 0 ? "kx:On" : "kx:Off") +
         Feature("kx:BindingUnit", "kx:microns") +
         Feature("kx:BookletPrintingMethod", "kx:AllPagesAtOnce") + "</psf:Feature>\n";
  out += ParameterInit("psk:JobBindAllDocumentsGutter", gutter);
}

void WriteScaling(const Settings& s, std::string& out) {
  if (!s.scaling) return;
  std::string inner;
  // Only a percent set by scaling= adds the parameter reference; fit and none are written without
  // it.
  if (s.scale)
    inner =
        "<psf:ScoredProperty name=\"psk:Scale\"><psf:ParameterRef "
        "name=\"psk:PageScalingScale\"/></psf:ScoredProperty>";
  out += Feature("psk:PageScaling", *s.scaling, inner) + "\n";
  if (s.scale) out += ParameterInit("psk:PageScalingScale", *s.scale);
}

void WriteResolution(const Settings& s, std::string& out) {
  if (!s.resolution) return;
  // For 600 the option is "kx:Resolution600x600", with ResolutionX and ResolutionY both 600.
  const std::string dpi = std::to_string(s.resolution->dpi);
  out += Feature("psk:PageResolution", "kx:Resolution" + dpi + "x" + dpi,
                 Integer("psk:ResolutionX", s.resolution->dpi) +
                     Integer("psk:ResolutionY", s.resolution->dpi) +
                     "<psf:ScoredProperty name=\"psk:QualitativeResolution\"><psf:Value "
                     "xsi:type=\"xsd:QName\">psk:" +
                     std::string(s.resolution->quality) + "</psf:Value></psf:ScoredProperty>") +
         "\n";
}

// Features come out in this fixed order whatever order the pairs came in. An empty Settings gives
// the same text as EmptyPrintTicket.
std::string Render(const Settings& s) {
  std::string out(kTicketStart);
  WriteMedia(s, out);
  if (s.orientation)
    out += Feature("psk:PageOrientation", "psk:" + std::string(*s.orientation)) + "\n";
  if (s.duplex) {
    // Only two-sided options carry the Automatic DuplexMode property.
    const bool twoSided = *s.duplex != "OneSided";
    out += Feature("psk:JobDuplexAllDocumentsContiguously", "psk:" + std::string(*s.duplex),
                   twoSided ? "<psf:ScoredProperty name=\"psk:DuplexMode\"><psf:Value "
                              "xsi:type=\"xsd:string\">Automatic</psf:Value></psf:ScoredProperty>"
                            : "") +
           "\n";
  }
  WriteNUp(s, out);
  WriteBinding(s, out);
  WriteScaling(s, out);
  if (s.mirror) out += Feature("psk:PageMirrorImage", "psk:" + std::string(*s.mirror)) + "\n";
  if (s.poster)
    out += "<psf:Feature name=\"psk:PagePoster\"><psf:Option>" +
           Integer("psk:SheetsPerPage", *s.poster) + "</psf:Option></psf:Feature>\n";
  WriteResolution(s, out);
  if (s.quality) out += Feature("psk:PageOutputQuality", "psk:" + std::string(*s.quality)) + "\n";
  return out += kTicketEnd;
}

// Comma-separated option names in table order, for the unknown-option error; the first name gets
// no leading separator.
std::string Names() {
  std::string names;
  for (const IppOption& option : kOptions) (names += names.empty() ? "" : ", ") += option.info.name;
  return names;
}

}  // namespace

// Built once from kOptions on the first call. The span points into a function-local static vector,
// so it stays valid for the rest of the program.
std::span<const IppOptionInfo> IppOptionTable() {
  static const std::vector<IppOptionInfo> table = [] {
    std::vector<IppOptionInfo> infos;
    for (const IppOption& option : kOptions) infos.push_back(option.info);
    return infos;
  }();
  return table;
}

std::string IppOptionListing() {
  std::string text;
  for (const IppOption& option : kOptions) {
    std::string name(option.info.name);
    // Pads the name to 24 columns, or to its length plus two when it is longer, so a 23-character
    // name still has two spaces before its values.
    name.resize(std::max<std::size_t>(name.size() + 2, 24), ' ');
    text += name + std::string(option.info.values) + " (default " +
            std::string(option.info.defaultValue) + ")\n";
  }
  return text;
}

// Appends to pairs without clearing it, and on an error the pairs before the bad one stay
// appended. Tokens split on space, tab and newline only, with no quoting, so a value cannot hold a
// space. A value may hold '=', since only the first one splits: "a=b=c" gives a and "b=c".
std::string SplitIppOptions(std::string_view text, IppOptionPairs& pairs) {
  constexpr std::string_view kSpace = " \t\n";
  std::size_t at = text.find_first_not_of(kSpace);
  while (at != std::string_view::npos) {
    // The last token has no whitespace after it; min turns npos into the end of the text.
    const std::size_t end = std::min(text.find_first_of(kSpace, at), text.size());
    const std::string_view pair = text.substr(at, end - at);
    const std::size_t equals = pair.find('=');
    // "name=" with an empty value passes here and is left to the option's apply function to
    // reject.
    if (equals == 0) return "'" + std::string(pair) + "': no option name before '='";
    if (equals == std::string_view::npos)
      pairs.emplace_back(std::string(pair), "true");
    else
      pairs.emplace_back(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    at = text.find_first_not_of(kSpace, end);
  }
  return {};
}

// Pairs apply in order into one Settings, so in "sides=one-sided sides=two-sided-long-edge" the
// second wins. The first unknown name or bad value returns an error with an empty ticket; no
// partial ticket is rendered.
IppDelta IppOptionsToDelta(const IppOptionPairs& pairs) {
  Settings settings;
  for (const auto& [name, value] : pairs) {
    const IppOption* option = FindOption(name);
    if (!option) return {{}, "unknown option '" + name + "' (accepted: " + Names() + ")"};
    if (!option->apply(value, settings))
      return {{},
              "option " + name + ": bad value '" + value +
                  "' (accepted: " + std::string(option->info.values) + ")"};
  }
  return {Render(settings), {}};
}

// The ticket frame with no features, the same text as rendering an empty options list.
std::string EmptyPrintTicket() { return std::string(kTicketStart) + std::string(kTicketEnd); }

}  // namespace kx::pipeline
