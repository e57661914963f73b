// The preparation filter at work: BM_FitToPaper runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with the fit-to-Letter job ticket,
// so every page is scaled and rewritten; its pages per second read against the pass-through
// figure of the same run.
#include <benchmark/benchmark.h>

#include "bench_document.h"

namespace {

void BM_FitToPaper(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), "scale-fit-to-letter.xml");
}
BENCHMARK(BM_FitToPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
