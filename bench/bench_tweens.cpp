// Per-frame cost of advancing 10,000 move tweens, side by side with the same work done by tweeny.
// bench/count-tweens runs the move tweens at the root and under a parent with a fixed number of
// advances (BW_BENCH_ADVANCES) under valgrind and reads the instructions of advanceOnce below.
#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>
#include <array>
#include <cstdlib>
#include <cstdint>  // tweeny's headers use the fixed-width integer types without including this
#include <vector>

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/scene/Behaviour.h"

namespace {

using namespace bw;

constexpr int kCount = 10000;
constexpr float kFrame = 1.f / 60;
constexpr float kDuration = 2;

// One frame's advance of every tween, out of line so that its instructions can be counted.
[[gnu::noinline]] void advanceOnce(Engine& engine) { engine.tweens().advance(); }

// A fixed number of advances when counting instructions.
void fixedWhenCounting(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("BW_BENCH_ADVANCES")) b->Iterations(std::atoi(n));
}

// Ping-pong keeps every tween running however long the benchmark lasts.
void BM_OurMoveTweens(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  for (int i = 0; i < kCount; ++i) {
    SceneObject& o = engine.createObject("mover");
    o.transform().setPosition({float(i), 0, 0});
    Tween::moveTo(o, {.to = {float(i), 10, 0}, .time = kDuration, .loop = TweenLoop::PingPong});
  }
  engine.step(kFrame);  // every tween has started; each advance below moves them by one frame
  for (auto _ : state) advanceOnce(engine);
  state.counters["tweens"] = double(engine.tweens().count());
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_OurMoveTweens)->Apply(fixedWhenCounting)->Unit(benchmark::kMillisecond);

// tweeny's own tween of three floats, stepped by the same frame time (in microseconds, its steps
// being whole numbers) and written out to a position per tween, turning round at each end.
void BM_TweenyTweens(benchmark::State& state) {
  constexpr std::int32_t frameUs = std::int32_t(kFrame * 1e6f);
  std::vector<tweeny::tween<float, float, float>> tweens;
  std::vector<Vector3> positions(kCount);
  tweens.reserve(kCount);
  for (int i = 0; i < kCount; ++i)
    tweens.push_back(tweeny::from(float(i), 0.f, 0.f)
                         .to(float(i), 10.f, 0.f)
                         .during(std::uint32_t(kDuration * 1e6f))
                         .via(tweeny::easing::exponentialOut));
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      auto& t = tweens[std::size_t(i)];
      if (t.progress() >= 1.f) t.backward();
      if (t.progress() <= 0.f) t.forward();
      const auto& v = t.step(frameUs);
      positions[std::size_t(i)] = {v[0], v[1], v[2]};
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TweenyTweens)->Unit(benchmark::kMillisecond);

// The floor: tweeny's easing applied in a plain loop over bare records, with nothing to look up.
void BM_PlainEasingLoop(benchmark::State& state) {
  struct Record {
    Vector3 start, end;
    float elapsed;
  };
  std::vector<Record> records(kCount);
  std::vector<Vector3> positions(kCount);
  for (int i = 0; i < kCount; ++i) records[std::size_t(i)] = {{float(i), 0, 0}, {float(i), 10, 0}, 0};
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      Record& r = records[std::size_t(i)];
      r.elapsed += kFrame;
      if (r.elapsed >= 2 * kDuration) r.elapsed -= 2 * kDuration;
      const float t = r.elapsed <= kDuration ? r.elapsed / kDuration : 2 - r.elapsed / kDuration;
      const float p = tweeny::easing::exponentialOut.run(t, 0.f, 1.f);
      positions[std::size_t(i)] = Vector3::lerp(r.start, r.end, p);
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainEasingLoop)->Unit(benchmark::kMillisecond);

class Fader : public Behaviour {
 public:
  float alpha = 0;
  void SetAlpha(float a) { alpha = a; }
};

// Value tweens reach their receiver through a Ref and a bound operation each step.
void BM_OurValueTweens(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  for (int i = 0; i < kCount; ++i) {
    SceneObject& o = engine.createObject("fader");
    Fader& f = o.addComponent<Fader>();
    Tween::valueTo(o, {.from = 0, .to = 1, .time = kDuration, .loop = TweenLoop::PingPong}, Ref<Fader>(&f),
                   &Fader::SetAlpha);
  }
  engine.step(kFrame);
  for (auto _ : state) engine.tweens().advance();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_OurValueTweens)->Unit(benchmark::kMillisecond);

// Objects under a parent: world positions go through the parent's transform.
void BM_OurMoveTweensUnderParents(benchmark::State& state) {
  Log::Capture quiet;
  Engine engine;
  SceneObject& root = engine.createObject("root");
  root.transform().setPosition({0, 5, 0});
  for (int i = 0; i < kCount; ++i) {
    SceneObject& o = engine.createObject("mover", &root);
    Tween::moveTo(o, {.to = {float(i), 10, 0}, .time = kDuration, .loop = TweenLoop::PingPong});
  }
  engine.step(kFrame);
  for (auto _ : state) advanceOnce(engine);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_OurMoveTweensUnderParents)->Apply(fixedWhenCounting)->Unit(benchmark::kMillisecond);

}  // namespace
