// The preparation filter at work: BM_FitToPaper runs the generated 500-page document of
// BM_PipelinePassThrough through the same four XPS filters with the fit-to-Letter job ticket,
// so every page is scaled and rewritten; its pages per second read against the pass-through
// figure of the same run.
#include <string>

#include "bench_job.h"

namespace {

void BM_FitToPaper(benchmark::State& state) {
  const std::string& input = kx::bench::BenchDocument();
  auto options = kx::bench::DriverJob(input + ".fit.xps", input);
  options.jobTicket = kx::bench::ExampleTicket("scale-fit-to-letter.xml");
  kx::bench::RunBenchJob(state, options);
}
BENCHMARK(BM_FitToPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
