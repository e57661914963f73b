// RunBenchJob: a print job run once per benchmark iteration, reported in pages per second of
// the generated document.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_document.h"

namespace kx::bench {

inline void RunBenchJob(benchmark::State& state, const kx::pipeline::PrintJobOptions& options) {
  for (auto _ : state) {
    const auto result = kx::pipeline::RunPrintJob(options);
    if (FAILED(result.hr)) state.SkipWithError(result.message.c_str());
  }
  std::remove(options.output.c_str());
  state.counters["pages/s"] = benchmark::Counter(
      double(kDocumentPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace kx::bench
