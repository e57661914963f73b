/*
 * Writes each distinct trace message once to standard error, prefixed with the program name,
 * remembering the texts under one process-wide mutex; once a sink is set, every message goes to it
 * instead, unfiltered and unremembered.
 */
#include "converter_trace.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

namespace kx::maker {
namespace {

// Distinct messages remembered; past this many, further new ones are still written.
constexpr std::size_t kMaxRemembered = 256;

struct TraceState {
  std::mutex mutex;
  std::unordered_set<std::string> told;
  std::function<void(std::string_view)> sink;
};

TraceState& State() {
  static TraceState state;
  return state;
}

}  // namespace

void Trace(std::string_view message) {
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  // The sink runs with the lock held, so it must not call Trace or SetTraceSink itself.
  if (state.sink) return state.sink(message);
  std::string text(message);
  if (state.told.contains(text)) return;
  if (state.told.size() < kMaxRemembered) state.told.insert(text);
  std::fprintf(stderr, "kxxpscnv: %s\n", text.c_str());
}

void SetTraceSink(std::function<void(std::string_view)> sink) {
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
}

}  // namespace kx::maker
