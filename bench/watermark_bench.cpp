// The preparation filter's overlays at work: BM_Watermark runs the generated 500-page document
// of BM_PipelinePassThrough through the same four XPS filters with a text watermark and a
// footer of date, time and user name, so every page measures both texts, attaches the one
// shared font part and is rewritten; its pages per second read against the pass-through figure
// of the same run.
#include <benchmark/benchmark.h>

#include "bench_document.h"

namespace {

void BM_Watermark(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), "watermark-footer.xml");
}
BENCHMARK(BM_Watermark)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
