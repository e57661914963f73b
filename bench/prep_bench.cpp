// The preparation filter at work: BM_FitToPaper runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with the fit-to-Letter job ticket,
// so every page is scaled and rewritten; its pages per second read against the pass-through
// figure of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_document.h"

namespace {

void BM_FitToPaper(benchmark::State& state) {
  const std::string& input = kx::bench::BenchDocument();
  auto options = kx::bench::DriverJob(input + ".fit.xps", input);
  options.jobTicket = kx::bench::ExampleTicket("scale-fit-to-letter.xml");
  for (auto _ : state) {
    const auto result = kx::pipeline::RunPrintJob(options);
    if (FAILED(result.hr)) state.SkipWithError(result.message.c_str());
  }
  std::remove(options.output.c_str());
  state.counters["pages/s"] = benchmark::Counter(
      double(kx::bench::kDocumentPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FitToPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
