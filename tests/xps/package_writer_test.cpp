/*
 * Tests of the package writer, mostly through Copy: an input package built by MakeXpsItems and
 * WriteZip is read part by part, and the alter callback may add, rewrite or drop parts before Copy
 * sends them. The output is then checked with ReadPackage, StoredItem or FirstPart. NewPart makes
 * parts through the writer's GetNewEmptyPart and fills them. The later tests drive a writer
 * directly to check part names and kinds, the order in which parts must be sent, the first failure
 * sticking, and the compression chosen for rewritten content.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "package_archive.h"
#include "package_builder.h"
#include "package_test_support.h"
#include "package_writer.h"

namespace kx::test {
namespace {

// A new part of kind I from the writer, holding `content`.
template <class I>
HRESULT NewPart(IXpsDocumentConsumer* writer, const char16_t* name, const std::string& content,
                ComPtr<I>& part) {
  ComPtr<IPrintWriteStream> stream;
  const HRESULT hr =
      writer->GetNewEmptyPart(name, InterfaceId<I>::value, part.ReleaseAndGetVoidAddressOf(),
                              stream.ReleaseAndGetAddressOf());
  // A refused part returns before any write is attempted; the name-and-kind test shows that such a
  // refusal leaves both the part and the stream null.
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  // The write's result and byte count go unchecked. Closing the stream matters, because a
  // rewritten part keeps its old content until its stream is closed.
  stream->WriteBytes(content.data(), static_cast<ULONG>(content.size()), &written);
  stream->Close();
  return S_OK;
}

// The input package for one test, built from `spec`, where the default spec has its font and
// tickets.
std::string Input(const XpsSpec& spec = {}) {
  const std::string path = TemporaryPath("in.xps");
  WriteZip(path, MakeXpsItems(spec));
  return path;
}

// Two documents of three pages each, so parts of the second document and of later pages are copied
// too, not only the first ones.
TEST(PackageWriter, ACopyReadsBackWithTheSamePartsContentAndStoredFontBytes) {
  const std::string in = Input({.documents = 2, .pagesPerDocument = 3});
  const std::string out = TemporaryPath("out.xps");
  ASSERT_EQ(Copy(in, out), S_OK);

  const ReadResult original = ReadPackage(in);
  const ReadResult copy = ReadPackage(out);
  ASSERT_EQ(copy.hr, S_OK) << copy.message;
  EXPECT_EQ(copy.parts, original.parts);
  for (const char* name :
       {"/Documents/2/Pages/3.fpage", "/Metadata/Job_PT.xml", "/Documents/1/Page_PT.xml"})
    EXPECT_EQ(StoredItem(out, name), StoredItem(in, name)) << name;
  // Restored on reading, obfuscated again on writing: the stored bytes are the input's.
  EXPECT_EQ(StoredItem(out, std::string("/") + kFontPart),
            StoredItem(in, std::string("/") + kFontPart));
  // The page's print ticket relationship survives the copy, not only the ticket part itself.
  EXPECT_NE(StoredItem(out, "/Documents/1/Pages/_rels/1.fpage.rels").find("printticket"),
            std::string::npos);
}

TEST(PackageWriter, NewFontsAreObfuscatedWhenTheirOptionsAskForIt) {
  const std::string out = TemporaryPath("out.xps");
  const std::u16string fontName = u"/Fonts/11112222-3333-4444-5555-666677778888.odttf";
  const HRESULT hr =
      Copy(Input({.withFont = false}), out, [&](IUnknown* part, IXpsDocumentConsumer* writer) {
        ComPtr<IFixedPage> page;
        if (FAILED(ComPtr<IUnknown>(part).As(page))) return S_FALSE;
        ComPtr<IPartFont> font;
        // The font is made through the writer, but it only reaches the package because the page is
        // given it as a part of its own below.
        const HRESULT result = NewPart(writer, fontName.c_str(), PlainFontBytes(), font);
        if (FAILED(result)) return result;
        UniqueBstr type(SysAllocString(u"application/vnd.ms-package.obfuscated-opentype"));
        font->SetFontContent(type.Get());
        font->SetFontOptions(Font_Obfusticate);
        page->SetPagePart(font.Get());
        // S_FALSE makes Copy send the page as it is, now carrying the new font with it.
        return S_FALSE;
      });
  ASSERT_EQ(hr, S_OK);
  const std::string stored = StoredItem(out, Utf16ToUtf8(fontName));
  const std::string plain = PlainFontBytes();
  ASSERT_EQ(stored.size(), plain.size());
  EXPECT_NE(stored.substr(0, 32), plain.substr(0, 32));
  EXPECT_EQ(stored.substr(32), plain.substr(32));
  // Read back through the package, the font is plain again.
  const auto font = FirstPart<IPartFont>(out);
  ASSERT_TRUE(font);
  EXPECT_EQ(ContentOf(font.Get()), plain);
}

TEST(PackageWriter, ARewrittenPageKeepsItsOldContentUntilItsStreamIsClosed) {
  const std::string out = TemporaryPath("out.xps");
  const std::string replacement =
      "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"10\" Height=\"10\"/>";
  std::string before;
  std::string during;
  const HRESULT hr =
      Copy(Input({.pagesPerDocument = 1}), out, [&](IUnknown* part, IXpsDocumentConsumer*) {
        ComPtr<IFixedPage> page;
        if (FAILED(ComPtr<IUnknown>(part).As(page))) return S_FALSE;
        before = ContentOf(page.Get());
        ComPtr<IPrintWriteStream> stream;
        page->GetWriteStream(stream.ReleaseAndGetAddressOf());
        ULONG written = 0;
        stream->WriteBytes(replacement.data(), static_cast<ULONG>(replacement.size()), &written);
        // Read while the write stream is still open, this must still give the old markup.
        during = ContentOf(page.Get());
        stream->Close();
        return S_FALSE;
      });
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(during, before);
  EXPECT_EQ(StoredItem(out, "/Documents/1/Pages/1.fpage"), replacement);
}

TEST(PackageWriter, DocumentMarkupListsThePagesActuallySent) {
  const std::string out = TemporaryPath("out.xps");
  bool replaced = false;
  const HRESULT hr =
      Copy(Input({.pagesPerDocument = 3}), out, [&](IUnknown* part, IXpsDocumentConsumer* writer) {
        ComPtr<IFixedPage> page;
        if (FAILED(ComPtr<IUnknown>(part).As(page))) return S_FALSE;
        // Returning S_OK without sending anything makes Copy skip the part, so every page after
        // the first is dropped from the output.
        if (replaced) return S_OK;  // the other pages are dropped
        replaced = true;
        ComPtr<IFixedPage> sheet;
        // The first page's markup becomes a new page under a new name, which is sent in place of
        // the original page.
        const HRESULT result = NewPart(writer, u"/LO_NUpPage_1.xml", ContentOf(page.Get()), sheet);
        return FAILED(result) ? result : writer->SendFixedPage(sheet.Get());
      });
  ASSERT_EQ(hr, S_OK);
  const ReadResult copy = ReadPackage(out);
  ASSERT_EQ(copy.hr, S_OK) << copy.message;
  // The document markup must list only the page that was sent: one page, and it is the new one.
  EXPECT_EQ(copy.parts.back(), "page /LO_NUpPage_1.xml");
  EXPECT_EQ(std::count_if(copy.parts.begin(), copy.parts.end(),
                          [](const std::string& p) { return p.starts_with("page "); }),
            1);
}

TEST(PackageWriter, NewPartsNeedAValidNameAndAKnownKind) {
  auto writer = xps::PackageWriter::Create(TemporaryPath("out.xps"), nullptr);
  ComPtr<IUnknown> part;
  ComPtr<IPrintWriteStream> stream;
  // A name climbing out of the package root is refused as an argument error, before the kind is
  // looked at.
  EXPECT_EQ(
      writer->GetNewEmptyPart(u"../escape.xml", IID_IFixedPage, part.ReleaseAndGetVoidAddressOf(),
                              stream.ReleaseAndGetAddressOf()),
      E_INVALIDARG);
  // IStream is no part kind the writer makes, so the request is refused and leaves nothing behind.
  EXPECT_EQ(writer->GetNewEmptyPart(u"/a.xml", IID_IStream, part.ReleaseAndGetVoidAddressOf(),
                                    stream.ReleaseAndGetAddressOf()),
            E_NOINTERFACE);
  EXPECT_FALSE(part);
  EXPECT_FALSE(stream);
}

TEST(PackageWriter, OutOfOrderOrMissingPartsFailAndLeaveThePackageIncomplete) {
  auto log = std::make_shared<xps::ErrorLog>();
  auto writer = xps::PackageWriter::Create(TemporaryPath("out.xps"), log);
  ComPtr<IFixedPage> page;
  ASSERT_EQ(NewPart(writer.Get(), u"/p.fpage", "<FixedPage/>", page), S_OK);
  // No document sequence or document has been sent yet, so the page has nowhere to go.
  EXPECT_TRUE(FAILED(writer->SendFixedPage(page.Get())));
  EXPECT_NE(log->First().find("a page before any document"), std::string::npos) << log->First();
  EXPECT_TRUE(FAILED(writer->CloseSender()));  // the first failure sticks
  EXPECT_FALSE(writer->Completed());

  // A path that cannot be created makes Create throw, rather than hand back a writer that fails
  // later.
  EXPECT_THROW(xps::PackageWriter::Create("/nonexistent/dir/out.xps", log), xps::PackageError);
}

TEST(PackageWriter, ContentAFilterWritesIsDeflatedFastUnlessItsPartIsStored) {
  auto writer = xps::PackageWriter::Create(TemporaryPath("out.xps"), nullptr);
  const auto compressionOf = [](IPartBase* part) {
    EXpsCompressionOptions compression = Compression_NotCompressed;
    EXPECT_EQ(part->GetPartCompression(&compression), S_OK);
    return compression;
  };
  ComPtr<IFixedPage> page;
  ASSERT_EQ(NewPart(writer.Get(), u"/p.fpage", "<FixedPage/>", page), S_OK);
  // A part the filter makes itself starts out deflated fast.
  EXPECT_EQ(compressionOf(page.Get()), Compression_Fast);

  // Rewritten in place: a page read deflated is deflated fast, a stored one stays stored.
  for (const auto& [before, after] :
       {std::pair{Compression_Normal, Compression_Fast},
        std::pair{Compression_NotCompressed, Compression_NotCompressed},
        std::pair{Compression_Small, Compression_Small}}) {
    ASSERT_EQ(page->SetPartCompression(before), S_OK);
    ComPtr<IPrintWriteStream> stream;
    ASSERT_EQ(page->GetWriteStream(stream.ReleaseAndGetAddressOf()), S_OK);
    // GetWriteStream alone leaves the compression as it was; it changes only when the stream is
    // closed.
    EXPECT_EQ(compressionOf(page.Get()), before);  // the content is still the old one
    stream->Close();
    // For example, a page set to Normal becomes Fast after its rewrite, while NotCompressed and
    // Small pages keep what they had.
    EXPECT_EQ(compressionOf(page.Get()), after);
  }
}

}  // namespace
}  // namespace kx::test
