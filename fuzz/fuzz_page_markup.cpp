// The page markup rewriters on arbitrary page markup: the page rewritten in place and as a
// Canvas to be placed on another page.
#include "canvas_fragment_rewriter.h"
#include "fuzz_input.h"
#include "in_place_page_rewriter.h"
#include "rewrite_page.h"

using namespace kx;

namespace {

// Accepts every write and reports all of its bytes as written, so the rewriters run to the end
// without any output being kept.
class DiscardingStream final : public ComObject<IPrintWriteStream> {
 public:
  HRESULT STDMETHODCALLTYPE WriteBytes(const void*, ULONG count, ULONG* written) override {
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
};

// A fixed placement for the canvas case: half scale appended to the matrix it is given, clipped to
// the rectangle from the origin to 408 by 528.
class Placement final : public CanvasPlacement {
 public:
  HRESULT GetTransform(Gdiplus::GpMatrix* matrix) override {
    return Gdiplus::GdipScaleMatrix(matrix, 0.5f, 0.5f, Gdiplus::MatrixOrderAppend) == Gdiplus::Ok
               ? S_OK
               : E_FAIL;
  }
  HRESULT GetClipCorners(Gdiplus::PointF* first, Gdiplus::PointF* second) override {
    *first = {0, 0};
    *second = {408, 528};
    return S_OK;
  }
};

// Each call builds a fresh sink, rewriter and stream over the input; Finish runs after ParseMarkup
// whatever ParseMarkup returned.
template <class Rewriter>
void Rewrite(const std::uint8_t* data, std::size_t size) {
  Placement placement;
  auto output = MakeComObject<DiscardingStream>();
  auto rewriter = MakeComObject<Rewriter>(output.Get(), placement);
  ParseMarkup(fuzz::StreamOf(data, size).Get(), rewriter.Get());
  rewriter->Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterApartment();
  // Both rewriters parse the same bytes, one after the other.
  Rewrite<InPlacePageRewriter>(data, size);
  Rewrite<CanvasFragmentRewriter>(data, size);
  return 0;
}
