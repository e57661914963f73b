// The order filter at work on the generated 500-page document of BM_PipelinePassThrough, so
// that pages per second read against the pass-through figures of the same run. The order
// filter holds every page of a booklet until the end of the document, then sends them in
// booklet order.
// BM_Booklet: the booklet of all pages through the four XPS filters, two pages to a side
// (driver/examples/booklet-all-pages.xml); this includes the layout filter composing every
// sheet side, as BM_Layout4Up does. BM_BookletThroughOrder: the same job up to the order
// filter only, against BM_PipelinePassThrough/2.
#include <benchmark/benchmark.h>

#include "bench_document.h"

namespace {

constexpr char kBookletTicket[] = "booklet-all-pages.xml";

void BM_Booklet(benchmark::State& state) {
  kx::bench::RunExampleTicketJob(state, kx::bench::BenchDocument(), kBookletTicket);
}
BENCHMARK(BM_Booklet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BookletThroughOrder(benchmark::State& state) {
  auto options = kx::bench::DriverJob(kx::bench::BenchDocument() + ".booklet-order.xps");
  options.jobTicket = kx::bench::ExampleTicket(kBookletTicket);
  options.lastFilter = 1;  // kxprep, kxorder
  kx::bench::RunJobBenchmark(state, options);
}
BENCHMARK(BM_BookletThroughOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
