// Raising a ScoreEvent on the game's event bus against libsigc++ 3 signalling the same listeners.
// "per_delivery" is the time of one raise divided by the number of listeners it reached. At the
// end a table gives, for each form of listener and count, the bus's time over libsigc++'s in the same
// run (median of the repetitions when there are several); 1.0 or less means the bus is no slower.
// On a loaded machine one run of each says little, so unless told otherwise every benchmark is
// repeated nine times with the repetitions of all of them shuffled together, and the ratio is that of
// the medians; the table shows how much each side's repetitions spread (their coefficient of
// variation). Pinned to one core the ratios are steadier still:
//   taskset -c 3 bench_events

#include <benchmark/benchmark.h>

#include <sigc++/sigc++.h>

#include <algorithm>
#include <cstdio>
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

// Prints the usual table, then the ratios of the bus to libsigc++ for the same listeners.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // With repetitions the median aggregate stands for the run; it may come without its parts.
      if (r.run_type == Run::RT_Iteration) times_[r.run_name.str()].push_back(r.GetAdjustedRealTime());
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[r.run_name.str()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "cv")
        spreads_[r.run_name.str()] = r.real_accumulated_time;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const struct {
      const char *bus, *peer;
    } pairs[] = {{"BM_BusRaise<Listener>", "BM_SigcEmit<Listener>"},
                 {"BM_BusRaiseBound<Listener>", "BM_SigcEmit<Listener>"},
                 {"BM_BusRaise<TrackedListener>", "BM_SigcEmit<SigcTrackedListener>"},
                 {"BM_BusRaiseBound<TrackedListener>", "BM_SigcEmit<SigcTrackedListener>"}};
    std::printf("\n%-36s %9s %14s %14s %7s %8s %8s\n", "bus vs libsigc++", "listeners", "bus ns/deliv", "sigc ns/deliv",
                "ratio", "bus cv", "sigc cv");
    for (const auto& p : pairs) {
      for (int n : {1, 8, 64}) {
        const std::string suffix = "/" + std::to_string(n);
        const double b = timeOf(p.bus + suffix), s = timeOf(p.peer + suffix);
        if (b <= 0 || s <= 0) continue;
        std::printf("%-36s %9d %14.2f %14.2f %7.2f %8s %8s\n", p.bus, n, b / n, s / n, b / s,
                    spreadOf(p.bus + suffix).c_str(), spreadOf(p.peer + suffix).c_str());
      }
    }
  }

 private:
  // Median time of one raise, 0 when the benchmark did not run.
  double timeOf(const std::string& name) const {
    if (auto m = medians_.find(name); m != medians_.end()) return m->second;
    auto t = times_.find(name);
    if (t == times_.end() || t->second.empty()) return 0;
    std::vector<double> v = t->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  // The repetitions' coefficient of variation as a percentage, blank for a single run.
  std::string spreadOf(const std::string& name) const {
    auto c = spreads_.find(name);
    if (c == spreads_.end()) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * c->second);
    return text;
  }
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
  std::map<std::string, double> spreads_;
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
  static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  if (!repetitionsGiven) args.insert(args.begin() + 1, {repetitions, interleaved, aggregatesOnly});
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
