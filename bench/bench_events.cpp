// Raising a ScoreEvent on the game's event bus against libsigc++ 3 signalling the same listeners.
// "per_delivery" is the time of one raise divided by the number of listeners it reached. At the
// end a table gives, for each form of listener and count, the bus's time over libsigc++'s in the same
// run (median of the repetitions when there are several); 1.0 or less means the bus is no slower.
// On a loaded machine one run of each says little, so unless told otherwise every benchmark is
// repeated nine times with the repetitions of all of them shuffled together; the table shows how
// much each side's repetitions spread (their coefficient of variation). Pinned to one core the
// ratios are steadier still:
//   taskset -c 3 bench_events
// Instruction counts, which the machine's load cannot move, come from bench/count-events: it runs
// each count of listeners with a fixed number of raises (BW_BENCH_RAISES) under valgrind and reads
// the instructions of the out-of-line raiseOnce and emitOnce below, one raise or emit per call.

#include <benchmark/benchmark.h>

#include <sigc++/sigc++.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/ScoreEvent.h"
#include "events/Listeners.h"

namespace {

using bench_events::Listener;
using bench_events::SigcTrackedListener;
using bench_events::TrackedListener;
using bw::Events;
using bw::ScoreEvent;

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

// One raise or emit, out of line on both sides alike so that an instruction counter can count it
// alone; one instance for each form of listener, so that each has a name of its own.
template <class L, bool Bound>
[[gnu::noinline]] void raiseOnce(Events& bus, const ScoreEvent& e) {
  bus.Raise(e);
}
template <class L>
[[gnu::noinline]] void emitOnce(sigc::signal<void(const ScoreEvent&)>& signal, const ScoreEvent& e) {
  signal.emit(e);
}

template <class L>
void BM_BusRaise(benchmark::State& state) {
  Events bus;
  auto listeners = makeListeners<L>(state.range(0));
  for (auto& l : listeners) bus.AddListener(l.get(), &L::OnScore);
  const ScoreEvent e(1);
  for (auto _ : state) raiseOnce<L, false>(bus, e);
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
  for (auto _ : state) raiseOnce<L, true>(bus, e);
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
  for (auto _ : state) emitOnce<L>(signal, e);
  if (sum(listeners) != static_cast<long>(state.iterations() * state.range(0)))
    state.SkipWithError("missed deliveries");
  perDelivery(state);
}

void counts(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(8)->Arg(64);
  if (const char* raises = std::getenv("BW_BENCH_RAISES")) b->Iterations(std::atoi(raises));
}

BENCHMARK_TEMPLATE(BM_BusRaise, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaiseBound, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_SigcEmit, Listener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaise, TrackedListener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_BusRaiseBound, TrackedListener)->Apply(counts);
BENCHMARK_TEMPLATE(BM_SigcEmit, SigcTrackedListener)->Apply(counts);

// Prints the usual table (only the aggregates when there are repetitions), then the ratios of the
// bus to libsigc++ for the same listeners. On a loaded machine the wall clock of a repetition counts
// the time the benchmark waited for the core, so the ratios are of processor time: the median over
// the repetitions, and the best of each side, which other work on the machine can only make worse.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times_[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
      if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1) shown.push_back(r);
    }
    ConsoleReporter::ReportRuns(shown);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const struct {
      const char *bus, *peer;
    } pairs[] = {{"BM_BusRaise<Listener>", "BM_SigcEmit<Listener>"},
                 {"BM_BusRaiseBound<Listener>", "BM_SigcEmit<Listener>"},
                 {"BM_BusRaise<TrackedListener>", "BM_SigcEmit<SigcTrackedListener>"},
                 {"BM_BusRaiseBound<TrackedListener>", "BM_SigcEmit<SigcTrackedListener>"}};
    std::printf("\n%-36s %9s %14s %14s %7s %7s %8s %8s\n", "bus vs libsigc++", "listeners", "bus ns/deliv",
                "sigc ns/deliv", "ratio", "best", "bus cv", "sigc cv");
    for (const auto& p : pairs) {
      for (int n : {1, 8, 64}) {
        const std::string suffix = "/" + std::to_string(n);
        const Times b = timesOf(p.bus + suffix), s = timesOf(p.peer + suffix);
        if (b.median <= 0 || s.median <= 0) continue;
        std::printf("%-36s %9d %14.2f %14.2f %7.2f %7.2f %7.1f%% %7.1f%%\n", p.bus, n, b.median / n, s.median / n,
                    b.median / s.median, b.best / s.best, 100 * b.cv, 100 * s.cv);
      }
    }
  }

 private:
  struct Times {
    double median = 0, best = 0, cv = 0;
  };
  // Processor time of one raise over the repetitions; zeros when the benchmark did not run.
  Times timesOf(const std::string& name) const {
    auto t = times_.find(name);
    if (t == times_.end() || t->second.empty()) return {};
    std::vector<double> v = t->second;
    std::sort(v.begin(), v.end());
    double mean = 0, square = 0;
    for (double x : v) mean += x / double(v.size());
    for (double x : v) square += (x - mean) * (x - mean) / double(v.size());
    return {v[v.size() / 2], v.front(), mean > 0 ? std::sqrt(square) / mean : 0};
  }
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions by default; any repetition flag given on the command line wins.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) repetitionsGiven = true;
  static char repetitions[] = "--benchmark_repetitions=9";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  if (!repetitionsGiven) args.insert(args.begin() + 1, {repetitions, interleaved});
  argc = int(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
