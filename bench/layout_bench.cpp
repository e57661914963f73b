// The layout filter at work: BM_Layout4Up runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with a 4-up job ticket, so that its
// pages per second read against the pass-through figure of the same run; BM_Layout4UpPageTickets
// does the same with a page ticket on every page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_job.h"

namespace {

void RunFourUp(benchmark::State& state, const std::string& input) {
  auto options = kx::bench::DriverJob(input + ".4up.xps", input);
  options.jobTicket = kx::bench::ExampleTicket("nup-4-rightbottom.xml");
  kx::bench::RunBenchJob(state, options);
}

void BM_Layout4Up(benchmark::State& state) { RunFourUp(state, kx::bench::BenchDocument()); }
BENCHMARK(BM_Layout4Up)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every page carrying the same page ticket: merged once, not once a page.
void BM_Layout4UpPageTickets(benchmark::State& state) {
  RunFourUp(state, kx::bench::TicketedBenchDocument());
}
BENCHMARK(BM_Layout4UpPageTickets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
