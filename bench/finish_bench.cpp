// The finisher filter at work: BM_Mirror runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with a job ticket asking for a mirror
// image, so that every page is rewritten; its pages per second read against the pass-through
// figure of the same run.
#include <benchmark/benchmark.h>

#include "bench_document.h"

namespace {

void BM_Mirror(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), "mirror-width.xml");
}
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
