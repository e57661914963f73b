// The finisher filter at work: BM_Mirror runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with a job ticket asking for a mirror
// image, so that every page is rewritten; its pages per second read against the pass-through
// figure of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_document.h"

namespace {

void BM_Mirror(benchmark::State& state) {
  auto options = kx::bench::DriverJob(kx::bench::BenchDocument() + ".mirror.xps");
  options.jobTicket = kx::bench::ExampleTicket("mirror-width.xml");
  for (auto _ : state) {
    const auto result = kx::pipeline::RunPrintJob(options);
    if (FAILED(result.hr)) state.SkipWithError(result.message.c_str());
  }
  std::remove(options.output.c_str());
  state.counters["pages/s"] = benchmark::Counter(
      double(kx::bench::kDocumentPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
