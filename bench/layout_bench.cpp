// The layout filter at work: BM_Layout4Up runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with a 4-up job ticket, so that its
// pages per second read against the pass-through figure of the same run; BM_Layout4UpPageTickets
// does the same with a page ticket on every page.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_document.h"

namespace {

void RunFourUp(benchmark::State& state, const std::string& input) {
  kx::bench::RunExampleTicketJob(state, input, "nup-4-rightbottom.xml");
}

void BM_Layout4Up(benchmark::State& state) { RunFourUp(state, kx::bench::BenchDocument()); }
BENCHMARK(BM_Layout4Up)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every page carrying the same page ticket: merged once, not once a page.
void BM_Layout4UpPageTickets(benchmark::State& state) {
  RunFourUp(state, kx::bench::TicketedBenchDocument());
}
BENCHMARK(BM_Layout4UpPageTickets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
