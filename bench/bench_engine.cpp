// Per-frame costs of the engine's own passes: behaviour frame steps and routine resumes.
#include <benchmark/benchmark.h>

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Behaviour.h"

namespace {

using namespace bw;

class Spinner : public Behaviour {
 public:
  float angle = 0;

 protected:
  void onFrame() override { angle += 90.f * engine().time().frameTime(); }
};

class Waiter : public Behaviour {
 public:
  int resumes = 0;
  Routine spin() {
    for (;;) {
      co_await nextFrame();
      ++resumes;
    }
  }
};

void BM_BehaviourFrameSteps(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) engine.createObject("spinner").addComponent<Spinner>();
  engine.step(1.f / 60);
  for (auto _ : state) engine.step(1.f / 60);
  state.counters["behaviours"] = double(engine.behaviourCount());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BehaviourFrameSteps)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RoutineResumes(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& w = engine.createObject("waiter").addComponent<Waiter>();
    w.startRoutine(w.spin());
  }
  engine.step(1.f / 60);
  for (auto _ : state) engine.step(1.f / 60);
  state.counters["routines"] = double(engine.routines().count());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResumes)->Arg(1000)->Unit(benchmark::kMillisecond);

// The empty frame: what every step costs before any behaviour runs.
void BM_EmptyFrame(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  for (auto _ : state) engine.step(1.f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
