// Live moving actors, as the levels hold them: flies built from their template (a picture, a
// sphere trigger and an ArchetypeMove) drifting side to side under a camera that sees them all,
// spaced so that none touches another. The second argument places a PhysicsLayers that keeps flies
// apart from each other (as a level does: nothing listens to a fly meeting a fly). A frame's logic and physics,
// headless, per actor: the cost per actor should stay the same from 100 to 10,000 actors. For instruction counts, run
// one row with a fixed count of frames (BW_BENCH_FRAMES) under valgrind, counting inside Engine::step only (one line),
// and divide the count by (frames + 1) × actors:
//   BW_BENCH_FRAMES=300 valgrind --tool=callgrind --toggle-collect='bw::Engine::step(float)'
//     bench_actors --benchmark_filter=BM_MovingActors/actors:1000/apart:1/
// At the end a table gives the time per actor per frame at each count and its growth over the
// smallest count, which should stay near 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "core/GameConfig.h"
#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/render/Camera.h"

namespace bw {
namespace {

constexpr float kFrame = 1.f / 60;
constexpr float kSpacing = 1.25f;  // flies have a radius of 0.5
constexpr int kTurnFrames = 60;    // a second's drift each way: 1.5 units at their speed

void BM_MovingActors(benchmark::State& state) {
  Log::Capture quiet;
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  GameConfig::RestoreStartValuesForTesting();
  GameConfig::GamePaused = false;
  const int n = int(state.range(0));
  ObjectTemplate fly = Engine::current().resources().loadTemplate("Actors/Fly");
  {
    Engine engine;
    if (state.range(1)) engine.createObject("Physics").addComponent<PhysicsLayers>().setPairs({{0, 1}});
    // A grid in the screen's proportions, and a camera wide enough to see all of it with room for
    // the drift, so that no actor ever leaves the view and is thrown away.
    const int rows = int(std::ceil(std::sqrt(n * 16.0 / 9.0)));
    const int cols = (n + rows - 1) / rows;
    SceneObject& cam = engine.createObject("Main Camera");
    cam.transform().setPosition({0, 0, -10});
    Camera& camera = cam.addComponent<Camera>();
    camera.main = true;
    camera.orthographicSize =
        std::max(static_cast<float>(rows) * kSpacing / 2, (static_cast<float>(cols) * kSpacing + 4) * 16 / 18) + 2;
    std::vector<ArchetypeMove*> actors;
    for (int i = 0; i < n; ++i) {
      Vector3 at{(float(i % cols) - static_cast<float>(cols) / 2.f) * kSpacing,
                 (float(i / cols) - static_cast<float>(rows) / 2.f) * kSpacing, 0};
      SceneObject* o = engine.instantiate(fly, at, Quaternion::identity());
      if (!o || !o->component<ArchetypeMove>()) {
        std::fprintf(stderr, "bench_actors: the fly template did not build\n");
        std::abort();
      }
      o->component<ArchetypeMove>()->AnimateOnlyInCamera = false;
      actors.push_back(o->component<ArchetypeMove>());
    }
    engine.step(kFrame);
    int frame = 0;
    for (auto _ : state) {
      if (++frame % kTurnFrames == 0) {
        for (ArchetypeMove* a : actors)
          a->MovementDir =
              a->MovementDir == ArchetypeMove::Dirs::Left ? ArchetypeMove::Dirs::Right : ArchetypeMove::Dirs::Left;
      }
      engine.step(kFrame);
    }
    Physics& physics = Physics::of(engine);
    if (physics.colliderCount() != std::size_t(n)) state.SkipWithError("some actors went away");
    // Neighbours' bounds meet in the broad phase, their shapes never.
    state.counters["pairs_per_actor"] = double(physics.pairCount()) / n;
    state.counters["per_actor"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  GameConfig::RestoreStartValuesForTesting();
}
void actorCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"actors", "apart"})->Unit(benchmark::kMillisecond);
  for (int apart : {0, 1})
    for (int n : {100, 1000, 10000}) b->Args({n, apart});
  if (const char* frames = std::getenv("BW_BENCH_FRAMES")) b->Iterations(std::atoi(frames));
}
BENCHMARK(BM_MovingActors)->Apply(actorCounts);

// Prints the usual table, then the time per actor per frame by count, side by side, with the growth
// from the smallest count.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      const auto perActor = r.counters.find("per_actor");
      const auto actors = r.run_name.args.find("actors:");
      const auto apart = r.run_name.args.find("apart:");
      if (perActor == r.counters.end() || actors == std::string::npos || apart == std::string::npos) continue;
      const int n = std::atoi(r.run_name.args.c_str() + actors + 7);
      const int layers = std::atoi(r.run_name.args.c_str() + apart + 6);
      perActor_[layers].push_back({n, perActor->second.value});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %8s %16s %8s\n", "per actor per frame", "actors", "ns/actor/frame", "growth");
    for (const auto& [layers, rows] : perActor_) {
      for (const auto& [n, seconds] : rows) {
        std::printf("%-28s %8d %16.1f %8.2f\n", layers ? "flies kept apart by layers" : "every pair tested", n,
                    seconds * 1e9, seconds / rows.front().second);
      }
    }
  }

 private:
  std::map<int, std::vector<std::pair<int, double>>> perActor_;
};

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bw::GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
