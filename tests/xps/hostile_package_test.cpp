// Crafted packages that once crashed, lost parts, took quadratic time or kept resources alive.
#include <dirent.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <pthread.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "package_builder.h"
#include "package_test_support.h"
#include "part_name.h"
#include "relationships.h"
#include "sanitized_build.h"
#include "zip_writer.h"

namespace kx::test {
namespace {

using Items = std::vector<ZipItem>;
using Clock = std::chrono::steady_clock;

constexpr char kPage1[] = "Documents/1/Pages/1.fpage";
constexpr char kPage1Rels[] = "Documents/1/Pages/_rels/1.fpage.rels";

std::string Write(const Items& items) {
  const std::string path = TemporaryPath("in.xps");
  WriteZip(path, items);
  return path;
}

std::string RelationshipsMarkup(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string markup =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int id = 0;
  for (const auto& [type, target] : entries)
    markup += "<Relationship Id=\"R" + std::to_string(id++) +
              "\" Type=\"http://schemas.microsoft.com/xps/2005/06/" + type + "\" Target=\"" +
              target + "\"/>";
  return markup + "</Relationships>";
}

// The document's items with PNG images known to the content types.
Items ItemsWithImages(const XpsSpec& spec = {.withFont = false, .withTickets = false}) {
  Items items = MakeXpsItems(spec);
  std::string& types = FindItem(items, "[Content_Types].xml")->content;
  types.insert(types.find("</Types>"), "<Default Extension=\"png\" ContentType=\"image/png\"/>");
  return items;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  DIR* directory = opendir("/proc/self/fd");
  while (readdir(directory)) ++count;
  closedir(directory);
  return count;
}

// Runs `fn` on a thread with a small stack, as a filter thread may have.
void OnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t{2} << 20);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A chain of resources, each keeping a relationship to the next: the reader and the writer
// follow it in a loop, whatever its length, and every link reaches the output.
TEST(HostilePackage, ALongChainOfResourceRelationshipsIsReadAndWrittenWhole) {
  constexpr int kLinks = 10000;
  Items items = ItemsWithImages();
  items.push_back({kPage1Rels, RelationshipsMarkup({{"required-resource", "/R/1.png"}})});
  for (int i = 1; i <= kLinks; ++i) {
    const std::string name = std::to_string(i) + ".png";
    items.push_back({"R/" + name, "png " + std::to_string(i)});
    if (i < kLinks)
      items.push_back({"R/_rels/" + name + ".rels",
                       RelationshipsMarkup({{"link", std::to_string(i + 1) + ".png"}})});
  }
  const std::string in = Write(items);
  const std::string out = TemporaryPath("out.xps");
  std::string message;
  HRESULT hr = E_FAIL;
  OnSmallStack([&] { hr = Copy(in, out, {}, &message); });
  ASSERT_EQ(hr, S_OK) << message;
  EXPECT_EQ(StoredItem(out, "/R/" + std::to_string(kLinks) + ".png"),
            "png " + std::to_string(kLinks));
  EXPECT_NE(StoredItem(out, "/R/_rels/" + std::to_string(kLinks - 1) + ".png.rels")
                .find("Target=\"" + std::to_string(kLinks) + ".png\""),
            std::string::npos);
}

// libstdc++'s string hash (MurmurHash64A with its seed) is invertible block by block, so two
// names of one hash are easy to make: the writer must tell them apart by name.
std::uint64_t ShiftMix(std::uint64_t v) { return v ^ (v >> 47); }
constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;

std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;  // Newton's iteration: doubles the correct bits each time
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

std::uint64_t Load(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, 8);
  return value;
}

// The hash state after the whole 8-byte blocks of `text`, as libstdc++ computes it.
std::uint64_t StateAfter(const std::string& text, std::size_t totalLength) {
  std::uint64_t hash = 0xc70f6907UL ^ (totalLength * kMul);
  for (std::size_t i = 0; i + 8 <= text.size(); i += 8)
    hash = (hash ^ ShiftMix(Load(text.data() + i) * kMul) * kMul) * kMul;
  return hash;
}

// A byte a part name can stand for in its key, written literally or as an escape.
bool UsableKeyByte(unsigned char c) {
  return c >= 0x20 && c != '/' && c != '\\' && c != 0x7F && !(c >= 'A' && c <= 'Z');
}

std::string AsPartName(const std::string& key) {
  std::string name;
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    const bool literal = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                         c == '_' || c == '~' || c == '.';
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", byte);
    name += literal ? std::string(1, c) : std::string(escape);
  }
  return name;
}

// Two different part names (their keys) with the same std::hash, or nothing on other libraries.
std::optional<std::pair<std::string, std::string>> CollidingNames() {
  const std::string prefix = "/r/aaaa";  // one block with the first differing block below
  const std::string suffix = ".png";
  const std::size_t length = prefix.size() + 1 + 8 + 8 + suffix.size();
  const std::uint64_t inverse = Inverse(kMul);
  for (std::uint64_t seed = 0; seed < 100000; ++seed) {
    const std::string first = prefix + "b" + "cccccccc";
    const std::string second = prefix + "b" + "dddddddd";
    std::string block1(8, 'e');
    for (int i = 0; i < 8; ++i) block1[i] = static_cast<char>('e' + (seed >> (2 * i)) % 4);
    const std::uint64_t h1 = StateAfter(first, length);
    const std::uint64_t h2 = StateAfter(second, length);
    const std::uint64_t wanted = h1 ^ ShiftMix(Load(block1.data()) * kMul) * kMul ^ h2;
    const std::uint64_t value = ShiftMix(wanted * inverse) * inverse;
    std::string block2(8, '\0');
    std::memcpy(block2.data(), &value, 8);
    if (!std::all_of(block2.begin(), block2.end(),
                     [](char c) { return UsableKeyByte(static_cast<unsigned char>(c)); }))
      continue;
    std::pair names{first + block1 + suffix, second + block2 + suffix};
    if (std::hash<std::string>()(names.first) != std::hash<std::string>()(names.second))
      return std::nullopt;
    return names;
  }
  return std::nullopt;
}

TEST(HostilePackage, TwoResourcesWhoseNamesShareAHashAreBothWritten) {
  const auto keys = CollidingNames();
  if (!keys) GTEST_SKIP() << "this library's string hash is not the one attacked";
  const std::string first = AsPartName(keys->first);
  const std::string second = AsPartName(keys->second);
  ASSERT_EQ(xps::PartNameKey(first), keys->first);
  ASSERT_EQ(xps::PartNameKey(second), keys->second);
  ASSERT_TRUE(xps::IsValidPartName(first) && xps::IsValidPartName(second)) << first << second;

  Items items = ItemsWithImages();
  items.push_back({first.substr(1), "first image"});
  items.push_back({second.substr(1), "second image"});
  items.push_back({kPage1Rels, RelationshipsMarkup(
                                   {{"required-resource", first}, {"required-resource", second}})});
  const std::string out = TemporaryPath("out.xps");
  ASSERT_EQ(Copy(Write(items), out), S_OK);
  EXPECT_EQ(StoredItem(out, first), "first image");
  EXPECT_EQ(StoredItem(out, second), "second image");
}

// Names are decided once by the ZIP rules: CP437 without the UTF-8 flag, UTF-8 with it.
TEST(HostilePackage, ItemNamesAreDecidedByTheirEncodingFlagAndLookedUpOnlySo) {
  const std::string utf8 = "R/\xC3\xA9t\xC3\xA9.png";  // "été"
  const std::string cp437 = "R/\x82t\x82.png";         // the same text in CP437
  auto withPage = [](Items items, const std::string& reference) {
    items.push_back({kPage1Rels, RelationshipsMarkup({{"required-resource", reference}})});
    return items;
  };

  // One CP437 item is found by the UTF-8 reference to its text.
  Items items = withPage(ItemsWithImages(), "/R/%C3%A9t%C3%A9.png");
  items.push_back({cp437, "cp437 image", true});
  const std::string out = TemporaryPath("out.xps");
  ASSERT_EQ(Copy(Write(items), out), S_OK);
  EXPECT_EQ(StoredItem(out, "/" + utf8), "cp437 image");

  // A CP437 item and a UTF-8 item of one text are one part name twice: refused, not confused.
  items = withPage(ItemsWithImages(), "/" + utf8);
  items.push_back({cp437, "impostor", true});
  items.push_back({utf8, "genuine"});
  const ReadResult both = ReadPackage(Write(items));
  EXPECT_EQ(both.hr, xps::kInvalidPackage);
  EXPECT_NE(both.message.find("duplicate part name /" + utf8), std::string::npos) << both.message;

  // UTF-8 bytes without the flag are CP437 text: they do not answer the UTF-8 reference.
  items = withPage(ItemsWithImages(), "/" + utf8);
  items.push_back({utf8, "unflagged", true});
  const ReadResult unflagged = ReadPackage(Write(items));
  EXPECT_EQ(unflagged.hr, xps::kMissingPart) << unflagged.message;
}

// Every lookup is by hash map: many pages named in another case than their items, and a part
// with very many relationships, take linear time.
TEST(HostilePackage, ManyPagesAndRelationshipsTakeLinearTime) {
  const int pages = ScaledForSanitizers(20000);
  Items items = MakeXpsItems({.pagesPerDocument = pages, .withFont = false, .withTickets = false});
  std::string& document = FindItem(items, "Documents/1/FixedDocument.fdoc")->content;
  for (std::size_t at = 0; (at = document.find("Pages/", at)) != std::string::npos; ++at)
    document.replace(at, 6, "PAGES/");
  const auto start = Clock::now();
  const ReadResult result = ReadPackage(Write(items));
  ASSERT_EQ(result.hr, S_OK) << result.message;
  EXPECT_EQ(result.parts.size(), static_cast<std::size_t>(pages) + 3);
  EXPECT_LT(SecondsSince(start), 10.0);

  const auto writing = Clock::now();
  xps::RelationshipsWriter relationships("/Documents/1/Pages/1.fpage");
  for (int i = 0; i < ScaledForSanitizers(200000); ++i)
    relationships.Add("t", "/R/" + std::to_string(i) + ".png");
  EXPECT_LT(SecondsSince(writing), 10.0);
}

TEST(HostilePackage, RelationshipIdsStayUniqueWhateverTheKeptIdsAre) {
  xps::RelationshipsWriter relationships("/a.fpage");
  relationships.Add("t", "/1.png", false, "R2");
  relationships.Add("t", "/2.png");  // its first choice of number is taken
  relationships.Add("t", "/3.png", false, "R2");
  relationships.Add("t", "/4.png", false, "R0");
  const std::string markup = relationships.Format();
  std::vector<std::string> ids;
  for (std::size_t at = 0; (at = markup.find("Id=\"", at)) != std::string::npos; at += 4)
    ids.push_back(markup.substr(at + 4, markup.find('"', at + 4) - at - 4));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << markup;
  EXPECT_EQ(ids.size(), 4u);
}

// Many parts that each inflate a lot from a few compressed bytes exhaust the budget; reading
// stops there with a message that names the part.
TEST(HostilePackage, InflatingPastTheBudgetIsRefused) {
  Items items = ItemsWithImages();
  std::vector<std::pair<std::string, std::string>> resources;
  for (int i = 0; i < 3; ++i) {
    items.push_back(
        {"R/zeros" + std::to_string(i) + ".png", std::string(std::size_t{4} << 20, '\0')});
    resources.push_back({"required-resource", "/R/zeros" + std::to_string(i) + ".png"});
  }
  items.push_back({kPage1Rels, RelationshipsMarkup(resources)});
  const std::string in = Write(items);
  std::string message;
  xps::ReaderOptions options;
  options.inflateBudget = {
      .floor = std::uint64_t{10} << 20, .ratio = 0, .cap = std::uint64_t{10} << 20};
  EXPECT_EQ(Copy(in, TemporaryPath("out.xps"), {}, &message, options), xps::kPartTooLarge);
  EXPECT_NE(message.find(in + ": /R/zeros"), std::string::npos) << message;
  EXPECT_NE(message.find("inflates to more than"), std::string::npos) << message;

  const xps::InflateBudget budget;
  EXPECT_EQ(budget.For(0), budget.floor);
  EXPECT_EQ(budget.For(1 << 20), budget.floor + budget.ratio * (1 << 20));
  EXPECT_EQ(budget.For(std::uint64_t{1} << 40), budget.cap);
}

// Prefixed attributes of references keep the declarations of their prefixes.
TEST(HostilePackage, ReferenceAttributesKeepTheirNamespaceDeclarations) {
  Items items = MakeXpsItems();
  std::string& sequence = FindItem(items, "FixedDocumentSequence.fdseq")->content;
  sequence.replace(sequence.find('>'), 1, " xmlns:s=\"urn:seq\">");
  sequence.replace(sequence.find("<DocumentReference "), 19, "<DocumentReference s:mark=\"1\" ");
  std::string& document = FindItem(items, "Documents/1/FixedDocument.fdoc")->content;
  document.replace(document.find('>'), 1, " xmlns:p=\"urn:page\">");
  document.replace(document.find("<PageContent "), 13, "<PageContent p:mark=\"2\" ");
  const std::string out = TemporaryPath("out.xps");
  ASSERT_EQ(Copy(Write(items), out), S_OK);
  for (const auto& [part, declaration] :
       {std::pair{"/FixedDocumentSequence.fdseq", "xmlns:s=\"urn:seq\""},
        std::pair{"/Documents/1/FixedDocument.fdoc", "xmlns:p=\"urn:page\""}}) {
    const std::string markup = StoredItem(out, part);
    EXPECT_NE(markup.find(declaration), std::string::npos) << markup;
    xmlDocPtr parsed = nullptr;
    // Parsed strictly: an unbound prefix is an error here.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    parsed = xmlCtxtReadMemory(context, markup.data(), static_cast<int>(markup.size()), nullptr,
                               nullptr, XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_TRUE(parsed && context->nsWellFormed) << markup;
    xmlFreeDoc(parsed);
    xmlFreeParserCtxt(context);
  }
}

// Relationship cycles, a page that is its own resource, a ticket that is the sequence or a
// page: the parts and the archive are all freed after the job (the archive's file descriptor
// shows it). What cannot be written is refused.
TEST(HostilePackage, ReferenceCyclesDoNotKeepThePackageAlive) {
  const std::string sequenceRels = "_rels/FixedDocumentSequence.fdseq.rels";
  struct Case {
    const char* what;
    std::string item;
    std::string relationships;
    HRESULT hr;
    std::string message;
  } cases[] = {
      {"resources in a cycle", kPage1Rels, RelationshipsMarkup({{"required-resource", "/R/a.png"}}),
       S_OK, ""},
      {"a page that is its own resource", kPage1Rels,
       RelationshipsMarkup({{"required-resource", "/Documents/1/Pages/1.fpage"}}),
       xps::kInvalidPackage, "/Documents/1/Pages/1.fpage: is its own resource"},
      {"a page that is its own ticket", kPage1Rels,
       RelationshipsMarkup({{"required-resource", "/R/a.png"}, {"printticket", "1.fpage"}}),
       xps::kInvalidPackage, "/Documents/1/Pages/1.fpage: is no print ticket"},
      {"a sequence that is its own ticket", sequenceRels,
       RelationshipsMarkup({{"printticket", "/FixedDocumentSequence.fdseq"}}), xps::kInvalidPackage,
       "/FixedDocumentSequence.fdseq: is no print ticket"},
  };
  const std::size_t before = OpenDescriptors();
  for (const Case& c : cases) {
    Items items = ItemsWithImages({.withFont = false});
    items.push_back({"R/a.png", "a"});
    items.push_back({"R/b.png", "b"});
    items.push_back({"R/_rels/a.png.rels", RelationshipsMarkup({{"link", "b.png"}})});
    items.push_back({"R/_rels/b.png.rels", RelationshipsMarkup({{"link", "a.png"}})});
    FindItem(items, c.item)->content = c.relationships;
    const std::string in = Write(items);
    const std::string out = TemporaryPath("out.xps");
    const ReadResult result = ReadPackage(in);
    EXPECT_EQ(result.hr, c.hr) << c.what << ": " << result.message;
    EXPECT_NE(result.message.find(c.message), std::string::npos)
        << c.what << ": " << result.message;
    if (c.hr == S_OK) {
      ASSERT_EQ(Copy(in, out), S_OK) << c.what;
      EXPECT_EQ(StoredItem(out, "/R/b.png"), "b") << c.what;
    }
    EXPECT_EQ(OpenDescriptors(), before) << c.what;
  }
}

// Entries carry a real date: the time of writing, or 1980-01-01 for reproducible output.
TEST(HostilePackage, EntriesCarryAValidDate) {
  auto dateOf = [](bool reproducible) {
    if (reproducible) setenv("SOURCE_DATE_EPOCH", "0", 1);
    const std::string path = TemporaryPath("dated.zip");
    {
      xps::ZipWriter zip(path);
      zip.OpenEntry("a.txt", -1);
      zip.CloseEntry();
      zip.Close();
    }
    unsetenv("SOURCE_DATE_EPOCH");
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    zip_stat_t stat;
    zip_stat_index(archive, 0, 0, &stat);
    zip_discard(archive);
    std::tm local{};
    localtime_r(&stat.mtime, &local);
    return local;
  };
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const std::tm written = dateOf(false);
  EXPECT_EQ(written.tm_year, today.tm_year);
  EXPECT_EQ(written.tm_yday, today.tm_yday);
  const std::tm reproducible = dateOf(true);
  EXPECT_EQ(reproducible.tm_year, 80);
  EXPECT_EQ(reproducible.tm_mon, 0);
  EXPECT_EQ(reproducible.tm_mday, 1);
  EXPECT_EQ(reproducible.tm_hour, 0);
}

// The writer's messages name the output the user asked for, not the temporary file written.
TEST(HostilePackage, WriterMessagesNameTheOutputNotItsTemporaryFile) {
  const std::string temporary = TemporaryPath(".out.xps.A1b2C3");
  auto log = std::make_shared<xps::ErrorLog>();
  auto writer = xps::PackageWriter::Create(temporary, log, {}, "out.xps");
  EXPECT_TRUE(FAILED(writer->CloseSender()));
  EXPECT_EQ(log->First(), "out.xps: /: no document sequence was sent");
}

}  // namespace
}  // namespace kx::test
