// The order filter at work on the generated 500-page document of BM_PipelinePassThrough,
// through the same four XPS filters, so that pages per second read against the pass-through
// figure of the same run. The order filter holds every page until the end of the document,
// then sends them in booklet order. BM_Booklet: the booklet of all pages, one page to a side
// (driver/examples/booklet.xml). BM_Booklet2Up: the same two pages to a side, which adds the
// layout filter's composition of every side (compare BM_Layout4Up).
#include <benchmark/benchmark.h>

#include "bench_document.h"

namespace {

void BM_Booklet(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), "booklet.xml");
}
BENCHMARK(BM_Booklet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Booklet2Up(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), "booklet-all-pages.xml");
}
BENCHMARK(BM_Booklet2Up)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
