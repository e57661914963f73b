// Page markup through the SAX reader: plain parsing into a handler that does nothing (the
// baseline), and the two Canvas rewriters into a write stream that discards. Arguments are the
// page size in megabytes; largest_write shows that the rewriters' output blocks, and so their
// pending text, do not grow with the page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "canvas_fragment_rewriter.h"
#include "in_place_page_rewriter.h"
#include "objbase.h"
#include "rewrite_page.h"
#include "sequential_read_adapter.h"

namespace {

// A fixed page of about `megabytes` MB, shaped like a producer's output: resources, nested
// canvases, paths with geometry, glyph runs with indices and text that needs escaping.
std::string MakePage(int megabytes) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FixedPage Width=\"816\" Height=\"1056\" "
      "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
      "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xml:lang=\"en-US\">\n"
      "<FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b0\" "
      "Color=\"#FF202020\"/></ResourceDictionary></FixedPage.Resources>\n";
  // 8 gives 8 << 20 = 8,388,608 bytes; whole canvas blocks are added until the size reaches this,
  // so the page ends slightly larger.
  const std::size_t target = static_cast<std::size_t>(megabytes) << 20;
  for (int block = 0; page.size() < target; ++block) {
    // block % 97 varies the transform so that canvases do not all repeat the same text.
    page += "<Canvas RenderTransform=\"1,0,0,1," + std::to_string(block % 97) + ",0\">\n";
    for (int i = 0; i < 20; ++i) {
      page += "  <Path Fill=\"{StaticResource b0}\" Data=\"M 10.5," + std::to_string(i) +
              " L 120.25,40.75 L 130,50 C 140,60 150,70 160,80 Z\"/>\n"
              "  <Glyphs Fill=\"#FF000000\" FontUri=\"/Resources/Fonts/0.odttf\" "
              "FontRenderingEmSize=\"12\" OriginX=\"96\" OriginY=\"" +
              std::to_string(100 + i) +
              "\" Indices=\"43,62;72,62;79,62;79,62;82,62\" UnicodeString=\"Smith &amp; "
              "Sons &lt;Ltd&gt; page text\"/>\n";
    }
    page += "</Canvas>\n";
  }
  return page + "</FixedPage>\n";
}

// Both static pages are built on the first call, whichever size is asked for; any argument other
// than 8 gets the 32 MB page.
const std::string& Page(int megabytes) {
  static const std::string eight = MakePage(8);
  static const std::string thirtyTwo = MakePage(32);
  return megabytes == 8 ? eight : thirtyTwo;
}

// Serves a string sequentially; Seek is refused, so readers must consume the bytes in order from
// the start.
class MemoryReadStream final : public kx::ComObject<IPrintReadStream> {
 public:
  explicit MemoryReadStream(const std::string& bytes) : bytes_(bytes) {}
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG, DWORD, ULONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read,
                                      BOOL* endOfFile) override {
    // Clamped to what remains, so reads past the end return zero bytes with S_OK.
    const std::size_t count = std::min<std::size_t>(requested, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    *read = static_cast<ULONG>(count);
    // Reports end of file already on the read that delivers the last bytes, not only on a later
    // empty read.
    if (endOfFile) *endOfFile = position_ == bytes_.size();
    return S_OK;
  }

 private:
  // Held by reference, so the string must outlive the stream; the pages passed in here are
  // function-local statics.
  const std::string& bytes_;
  std::size_t position_ = 0;
};

class DiscardingWriteStream final : public kx::ComObject<IPrintWriteStream> {
 public:
  // Records the largest single write, which is what the largest_write counter reports; the bytes
  // are dropped.
  HRESULT STDMETHODCALLTYPE WriteBytes(const void*, ULONG size, ULONG* written) override {
    largest = std::max(largest, size);
    if (written) *written = size;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}

  ULONG largest = 0;
};

class IdentityPlacement final : public kx::CanvasPlacement {
 public:
  // Succeeds without touching the matrix, so whatever the rewriter initialised it to is kept.
  HRESULT GetTransform(Gdiplus::GpMatrix*) override { return S_OK; }
  HRESULT GetClipCorners(Gdiplus::PointF*, Gdiplus::PointF*) override { return E_NOTIMPL; }
};

// A content handler that does nothing: the base rewriter without a stream.
class NullHandler final : public kx::PageMarkupRewriter {
 public:
  NullHandler() : PageMarkupRewriter(nullptr) {}
};

// Each benchmark function enters a single-threaded apartment for its run and leaves it on return.
struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

// A fresh stream for each call, so every parse starts at position zero of the shared page.
HRESULT Parse(const std::string& page, ISAXContentHandler* handler) {
  auto source = kx::MakeComObject<MemoryReadStream>(page);
  auto adapter = kx::MakeComObject<kx::SequentialReadAdapter>(source.Get());
  return kx::ParseMarkup(adapter.Get(), handler);
}

void BM_SaxParse(benchmark::State& state) {
  ComApartment apartment;
  const std::string& page = Page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new handler each iteration, so object creation is timed along with parsing.
    auto handler = kx::MakeComObject<NullHandler>();
    if (FAILED(Parse(page, handler.Get()))) state.SkipWithError("parse failed");
  }
  // Bytes per iteration are the page size, so the report is parse throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

template <class Rewriter>
void BM_Rewrite(benchmark::State& state) {
  ComApartment apartment;
  const std::string& page = Page(static_cast<int>(state.range(0)));
  IdentityPlacement placement;
  ULONG largest = 0;
  for (auto _ : state) {
    auto output = kx::MakeComObject<DiscardingWriteStream>();
    auto rewriter = kx::MakeComObject<Rewriter>(output.Get(), placement);
    // Short-circuit: Finish is skipped when parsing already failed.
    if (FAILED(Parse(page, rewriter.Get())) || FAILED(rewriter->Finish()))
      state.SkipWithError("rewrite failed");
    // Keeps the maximum over all iterations, since each iteration has its own output stream.
    largest = std::max(largest, output->largest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["largest_write"] = largest;
}

void BM_InPlaceRewrite(benchmark::State& state) { BM_Rewrite<kx::InPlacePageRewriter>(state); }
void BM_CanvasFragmentRewrite(benchmark::State& state) {
  BM_Rewrite<kx::CanvasFragmentRewriter>(state);
}

// The argument picks the page through Page: 8 or 32 megabytes.
BENCHMARK(BM_SaxParse)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceRewrite)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFragmentRewrite)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The Canvas rewriter on the 8 MB page with its fonts named relatively: /0 copies the
// references (a sheet in the page's own folder), /1 rebases every one of them onto a sheet in
// another folder.
void BM_CanvasFragmentRewriteRebased(benchmark::State& state) {
  ComApartment apartment;
  // Built once per process: each "\"/Resources/Fonts/" is replaced by a three-level relative form,
  // the text between matches being copied unchanged.
  static const std::string page = [] {
    const std::string& absolute = Page(8);
    const std::string from = "\"/Resources/Fonts/";
    std::string relative;
    std::size_t copied = 0;
    for (std::size_t at = absolute.find(from); at != std::string::npos;
         at = absolute.find(from, copied)) {
      relative.append(absolute, copied, at - copied).append("\"../../../Resources/Fonts/");
      // Resuming after the match keeps find from landing on the same occurrence again.
      copied = at + from.size();
    }
    // Appends the tail after the last match, or the whole page when nothing matched.
    return relative.append(absolute, copied);
  }();
  IdentityPlacement placement;
  for (auto _ : state) {
    auto output = kx::MakeComObject<DiscardingWriteStream>();
    auto rewriter = kx::MakeComObject<kx::CanvasFragmentRewriter>(
        output.Get(), placement,
        kx::PartReferenceRebaser(
            u"/Documents/1/Pages/1.fpage",
            state.range(0) ? u"/LO_NUpPage_1.xml" : u"/Documents/1/Pages/LO_NUpPage_1.xml"));
    if (FAILED(Parse(page, rewriter.Get())) || FAILED(rewriter->Finish()))
      state.SkipWithError("rewrite failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CanvasFragmentRewriteRebased)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
