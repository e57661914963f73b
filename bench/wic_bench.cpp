// Image decoding through the imaging component, row by row as the rip filter copies pixels,
// against the plain library decoding the same file into one buffer in the same run
// (BM_LibpngBaseline, BM_LibjpegBaseline): the ratio is the cost of the layer.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>

#include "image_writers.h"
#include "kx/com_ptr.h"
#include "objbase.h"
#include "wincodec.h"
// After the platform's headers: jpeglib defines TRUE and FALSE as macros.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

using kx::test::Bytes;

// A 1024 × 1024 picture at three bytes per pixel is 3 MiB of pixels per decode.
constexpr std::uint32_t kSide = 1024;

// A smooth picture, as photographs and scans in documents are.
Bytes Picture() {
  Bytes pixels(std::size_t{kSide} * kSide * 3);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c)
        pixels[(std::size_t{y} * kSide + x) * 3 + c] =
            static_cast<std::uint8_t>(x / 4 + y / 8 + c * 40);
  return pixels;
}

// Each iteration decodes 1024 × 1024 = 1,048,576 pixels, about 1.05 Mpixels.
void CountPixels(benchmark::State& state) {
  state.counters["Mpixels/s"] = benchmark::Counter(
      double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Encoded once, so the imaging component and the baselines decode identical bytes.
const Bytes& PngFile() {
  static const Bytes file =
      kx::test::WritePng({.width = kSide, .height = kSide, .pixels = Picture()});
  return file;
}

const Bytes& JpegFile() {
  static const Bytes file =
      kx::test::WriteJpeg({.width = kSide, .height = kSide, .pixels = Picture()});
  return file;
}

void DecodeThroughWic(benchmark::State& state, const Bytes& file) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    kx::ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, IID_IWICImagingFactory,
                     factory.ReleaseAndGetVoidAddressOf());
    Bytes row(kSide * 3);
    for (auto _ : state) {
      kx::ComPtr<IStream> stream;
      // Creating and filling the memory stream happens inside the timed loop, as part of each
      // decode.
      CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf());
      stream->Write(file.data(), static_cast<ULONG>(file.size()), nullptr);
      // Write leaves the position at the end; without rewinding, the decoder would start reading
      // at the end of the stream.
      stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
      kx::ComPtr<IWICBitmapDecoder> decoder;
      kx::ComPtr<IWICBitmapFrameDecode> frame;
      if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                  WICDecodeMetadataCacheOnDemand,
                                                  decoder.ReleaseAndGetAddressOf())) ||
          FAILED(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("decoding failed");
        // break leaves the timed loop after the error is recorded.
        break;
      }
      // One CopyPixels call for each one-row rectangle, with stride and buffer size both 1024 × 3
      // = 3072 bytes.
      for (INT y = 0; y < static_cast<INT>(kSide); ++y) {
        const WICRect rect{0, y, static_cast<INT>(kSide), 1};
        frame->CopyPixels(&rect, kSide * 3, kSide * 3, row.data());
      }
      benchmark::DoNotOptimize(row.data());
    }
  }
  CoUninitialize();
  CountPixels(state);
}

void BM_WicPngRows(benchmark::State& state) { DecodeThroughWic(state, PngFile()); }
BENCHMARK(BM_WicPngRows)->Unit(benchmark::kMillisecond);

void BM_WicJpegRows(benchmark::State& state) { DecodeThroughWic(state, JpegFile()); }
BENCHMARK(BM_WicJpegRows)->Unit(benchmark::kMillisecond);

void BM_LibpngBaseline(benchmark::State& state) {
  const Bytes& file = PngFile();
  Bytes pixels(std::size_t{kSide} * kSide * 3);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Set between begin and finish so that libpng delivers BGR, matching the layout of the imaging
    // path's rows.
    image.format = PNG_FORMAT_BGR;
    // A row stride of 0 lets libpng derive it from the width and the format.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state);
}
BENCHMARK(BM_LibpngBaseline)->Unit(benchmark::kMillisecond);

void BM_LibjpegBaseline(benchmark::State& state) {
  const Bytes& file = JpegFile();
  Bytes pixels(std::size_t{kSide} * kSide * 3);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo's extended colour space gives BGR output without a separate conversion.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      // Each scanline is written straight to its own place in the full buffer.
      JSAMPROW row = pixels.data() + std::size_t{cinfo.output_scanline} * kSide * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // The decompressor is created and destroyed on every iteration, so its setup is part of the
    // timing.
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state);
}
BENCHMARK(BM_LibjpegBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
