// Raising a ScoreEvent on the game's event bus against libsigc++ 3 signalling the same listeners.
// "per_delivery" is the time of one raise divided by the number of listeners it reached.

#include <benchmark/benchmark.h>

#include <sigc++/sigc++.h>
#include <memory>
#include <vector>

#include "core/Events.h"
#include "core/ScoreEvent.h"
#include "platform/scene/Object.h"

namespace {

using bw::Events;
using bw::ScoreEvent;

// A plain listener, as the HUD manager or the bus's other non-scene listeners are.
struct Listener {
  void OnScore(const ScoreEvent& e) { total += e.scoreAmount; }
  long total = 0;
};

// A listener that is a scene-engine object, as behaviours are: the bus checks that it still exists.
struct TrackedListener : bw::Object {
  void OnScore(const ScoreEvent& e) { total += e.scoreAmount; }
  long total = 0;
};

// The sigc++ counterpart of a tracked listener: it disconnects itself when destroyed.
struct SigcTrackedListener : sigc::trackable {
  void OnScore(const ScoreEvent& e) { total += e.scoreAmount; }
  long total = 0;
};

template <class L>
std::vector<std::unique_ptr<L>> makeListeners(std::int64_t n) {
  std::vector<std::unique_ptr<L>> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(std::make_unique<L>());
  return out;
}

// Time of one raise divided by the listeners it reached, shown in seconds with an SI prefix.
void perDelivery(benchmark::State& state) {
  state.counters["per_delivery"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class L>
long sum(const std::vector<std::unique_ptr<L>>& ls) {
  long t = 0;
  for (auto& l : ls) t += l->total;
  return t;
}

template <class L>
void BM_BusRaise(benchmark::State& state) {
  Events bus;
  auto listeners = makeListeners<L>(state.range(0));
  for (auto& l : listeners) bus.AddListener(l.get(), &L::OnScore);
  const ScoreEvent e(1);
  for (auto _ : state) bus.Raise(e);
  if (sum(listeners) != static_cast<long>(state.iterations() * state.range(0)))
    state.SkipWithError("missed deliveries");
  perDelivery(state);
}

template <class L>
void BM_BusRaiseBound(benchmark::State& state) {
  Events bus;
  auto listeners = makeListeners<L>(state.range(0));
  for (auto& l : listeners) bus.AddListener<&L::OnScore>(l.get());
  const ScoreEvent e(1);
  for (auto _ : state) bus.Raise(e);
  if (sum(listeners) != static_cast<long>(state.iterations() * state.range(0)))
    state.SkipWithError("missed deliveries");
  perDelivery(state);
}

template <class L>
void BM_SigcEmit(benchmark::State& state) {
  sigc::signal<void(const ScoreEvent&)> signal;
  auto listeners = makeListeners<L>(state.range(0));
  for (auto& l : listeners) signal.connect(sigc::mem_fun(*l, &L::OnScore));
  const ScoreEvent e(1);
  for (auto _ : state) signal.emit(e);
  if (sum(listeners) != static_cast<long>(state.iterations() * state.range(0)))
    state.SkipWithError("missed deliveries");
  perDelivery(state);
}

void counts(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(8)->Arg(64); }

BENCHMARK_TEMPLATE(BM_BusRaise, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaiseBound, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_SigcEmit, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaise, TrackedListener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaiseBound, TrackedListener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_SigcEmit, SigcTrackedListener)->Apply(counts);

}  // namespace
