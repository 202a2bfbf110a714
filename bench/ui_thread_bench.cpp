// Hand-off figures: what a worker pays to reach the UI thread. A worker
// thread runs the benchmarks while the main thread serves the UI queue, as in
// the program: a CallOnUi round trip, a PostToUi (the worker does not wait),
// and a UiLatest publish of a progress value (coalesced: counts how many
// deliveries the UI thread actually ran).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"

namespace {

void BM_CallOnUiRoundTrip(benchmark::State& state) {
  int ran = 0;
  for (auto _ : state) CallOnUi(UiGuard::Always(), [&] { ++ran; });
  state.counters["ran"] = ran;
}

void BM_PostToUi(benchmark::State& state) {
  std::atomic<int> ran{0};
  for (auto _ : state) PostToUi(UiGuard::Always(), [&] { ran.fetch_add(1, std::memory_order_relaxed); });
  CallOnUi(UiGuard::Always(), [] {});  // every posted step has run: they keep their order
  state.counters["ran"] = ran.load();
}

void BM_UiLatestPublish(benchmark::State& state) {
  std::atomic<int> applied{0};
  std::atomic<long> newest{0};
  {
    UiLatest<long> progress(UiGuard::Always(), [&](const long& value) {
      applied.fetch_add(1, std::memory_order_relaxed);
      newest.store(value, std::memory_order_relaxed);
    });
    long value = 0;
    for (auto _ : state) progress.Publish(++value);
    CallOnUi(UiGuard::Always(), [] {});
  }
  state.counters["published"] = static_cast<double>(state.iterations());
  state.counters["applied"] = applied.load();
}

BENCHMARK(BM_CallOnUiRoundTrip);
BENCHMARK(BM_PostToUi);
BENCHMARK(BM_UiLatestPublish);

}  // namespace

int main(int argc, char** argv) {
  UiRuntime runtime(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::thread worker([] {
    benchmark::RunSpecifiedBenchmarks();
    PostQuitMessage(0);
  });
  UiRuntime::RunMessageLoop();
  worker.join();
  benchmark::Shutdown();
}
