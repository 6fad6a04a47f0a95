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

// Every tenth child of one parent destroyed in one frame; the time per destroy should not grow with
// the number of siblings. The frame step that frees them is what is timed.
void BM_DestroySiblings(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  const int n = int(state.range(0));
  const int every = int(state.range(1));
  int destroyed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SceneObject& parent = engine.createObject("parent");
    for (int i = 0; i < n; ++i) engine.createObject("child", &parent);
    for (int i = 0; i < n; i += every) engine.destroy(parent.child(std::size_t(i)));
    state.ResumeTiming();
    engine.step(1.f / 60);
    state.PauseTiming();
    destroyed += n / every;
    if (parent.childCount() != std::size_t(n - n / every)) state.SkipWithError("wrong children left");
    engine.destroy(&parent);
    engine.step(1.f / 60);
    state.ResumeTiming();
  }
  state.counters["per_destroy"] =
      benchmark::Counter(double(destroyed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroySiblings)
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({20000, 10})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

// Objects that each have a routine and a repeated call running, all destroyed in one frame.
class Busy : public Behaviour {
 public:
  void Tick() {}
  Routine idle() {
    for (;;) co_await wait(10);
  }

 protected:
  void onCreate() override {
    callEvery(&Busy::Tick, 1, 1);
    startRoutine(idle());
  }
};

void BM_DestroyBusyObjects(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SceneObject*> made;
    for (int i = 0; i < n; ++i) {
      SceneObject& o = engine.createObject("busy");
      o.addComponent<Busy>();
      made.push_back(&o);
    }
    for (SceneObject* o : made) engine.destroy(o);
    state.ResumeTiming();
    engine.step(1.f / 60);
  }
  state.counters["per_destroy"] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyBusyObjects)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The empty frame: what every step costs before any behaviour runs.
void BM_EmptyFrame(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  for (auto _ : state) engine.step(1.f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
