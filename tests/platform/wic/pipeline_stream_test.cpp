// Images read from a pipeline part's stream, as the rip filter hands it to the factory.
#include <gtest/gtest.h>

#include "com_apartment_test.h"
#include "image_writers.h"
#include "memory_streams.h"
#include "read_stream_adapter.h"
#include "wincodec.h"

namespace kx::test {
namespace {

// The fixture adds nothing beyond the COM apartment set up for each test.
class PipelineStreamTest : public ComApartmentTest {};

TEST_F(PipelineStreamTest, DecodesThroughTheReadStreamAdapter) {
  // A 2 x 1 RGB PNG, with each pixel stored R, G, B.
  const Bytes png = WritePng({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}});
  // The part stream holds the PNG bytes, and the adapter presents it to CreateDecoderFromStream as
  // the stream the factory reads.
  auto part = MakeComObject<MemoryReadStream>(std::string(png.begin(), png.end()));
  auto adapter = MakeComObject<ReadStreamAdapter>(part.Get());
  ComPtr<IWICImagingFactory> factory;
  ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, IID_IWICImagingFactory,
                             factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ComPtr<IWICBitmapDecoder> decoder;
  ASSERT_EQ(factory->CreateDecoderFromStream(adapter.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                             decoder.ReleaseAndGetAddressOf()),
            S_OK);
  ComPtr<IWICBitmapFrameDecode> frame;
  ASSERT_EQ(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IWICBitmap> bitmap;
  ASSERT_EQ(factory->CreateBitmapFromSource(frame.Get(), WICBitmapCacheOnDemand,
                                            bitmap.ReleaseAndGetAddressOf()),
            S_OK);
  const WICRect row{0, 0, 2, 1};
  BYTE pixels[6] = {};
  // A stride and buffer of 6 bytes hold the row's two 24-bit pixels.
  ASSERT_EQ(bitmap->CopyPixels(&row, 6, 6, pixels), S_OK);
  // The decoder hands back BGR, so each stored pixel is reversed: 3, 2, 1 becomes 1, 2, 3.
  EXPECT_EQ(Bytes(pixels, pixels + 6), (Bytes{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace kx::test
