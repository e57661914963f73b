// Image record rows: the rip filter's row rules over a 1024-pixel row, against copying the same
// row in the same run (BM_RowCopyBaseline): the ratio is the cost of the conversion.
#include <benchmark/benchmark.h>

#include <cstring>

#include "image_record.h"
#include "image_writers.h"

namespace {

constexpr UINT kWidth = 1024;

void CountRowPixels(benchmark::State& state) {
  state.counters["Mpixels/s"] = benchmark::Counter(
      double(kWidth) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RowCopyBaseline(benchmark::State& state) {
  const kx::test::Bytes source = kx::test::Noise(kWidth * 4);
  kx::test::Bytes out(kWidth * 4);
  for (auto _ : state) {
    std::memcpy(out.data(), source.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  CountRowPixels(state);
}
BENCHMARK(BM_RowCopyBaseline);

void ConvertRows(benchmark::State& state, const GUID& format) {
  const kx::ImageFormat* entry = kx::FindImageFormat(format);
  const kx::test::Bytes source = kx::test::Noise(kx::SourceRowBytes(*entry, kWidth));
  kx::test::Bytes out(std::size_t{kWidth} * entry->channels);
  kx::RowState rows;
  rows.palette.assign(256, 0xFF808080);
  for (auto _ : state) {
    entry->convert(source.data(), kWidth, out.data(), rows);
    benchmark::DoNotOptimize(out.data());
  }
  CountRowPixels(state);
}
BENCHMARK_CAPTURE(ConvertRows, Bgr24, GUID_WICPixelFormat24bppBGR);
BENCHMARK_CAPTURE(ConvertRows, Pbgra32, GUID_WICPixelFormat32bppPBGRA);
BENCHMARK_CAPTURE(ConvertRows, Indexed8, GUID_WICPixelFormat8bppIndexed);
BENCHMARK_CAPTURE(ConvertRows, GrayFloat, GUID_WICPixelFormat32bppGrayFloat);

}  // namespace
