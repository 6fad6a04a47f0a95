// A frame of the first level while it is busiest: every hand-placed wave in view, the hero
// following a finger and firing, the ground scrolling. Measured twice: the game's logic and
// physics alone, and the whole frame drawn at the game's reference size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/GameConfig.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scenes.h"

namespace {

using namespace bw;

constexpr float kDt = 1.f / 60;
// About 22 s in: the second and third waves and their villagers are on the screen together.
constexpr int kBusyFrame = 1320;
// Frames measured from there: a few seconds of play, so the busy stretch is what is measured.
constexpr int kMeasured = 240;

struct RunningLevel {
  Prefs prefs{std::filesystem::path{}};
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;

  bool setUp(bool draw, std::string& error) {
    Prefs::setActive(&prefs);
    GameConfig::RestoreStartValuesForTesting();
    engine = std::make_unique<Engine>();
    engine->addSystem(std::make_unique<AudioSystem>(AudioDevice::Mode::Loopback));
    if (draw) {
      renderer = Renderer::offscreen(1080, 1920, error);
      if (!renderer) return false;
      engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    }
    Content::install(*engine, {BW_CONTENT_DIR});
    if (!engine->scenes().load("Level1.1")) {
      error = "no scene Level1.1";
      return false;
    }
    // The finger sweeps slowly to and fro, so the hero keeps moving and firing.
    for (int frame = 0; frame < kBusyFrame; ++frame) step(frame);
    return true;
  }
  void step(int frame) {
    const int phase = frame % 240;
    const float x = 340 + float(phase < 120 ? phase : 240 - phase) * 3.3f;
    Input::touch({x, 500});
    engine->step(kDt);
  }
  ~RunningLevel() {
    engine.reset();
    Prefs::setActive(nullptr);
    Input::releaseAll();
  }
};

void runLevel(benchmark::State& state, bool draw) {
  RunningLevel level;
  std::string error;
  if (!level.setUp(draw, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int frame = kBusyFrame;
  for (auto _ : state) level.step(frame++);
  state.counters["objects"] = double(level.engine->behaviourCount());
}

void BM_Level11Logic(benchmark::State& state) { runLevel(state, false); }
void BM_Level11DrawnFrame(benchmark::State& state) { runLevel(state, true); }

BENCHMARK(BM_Level11Logic)->Iterations(kMeasured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level11DrawnFrame)->Iterations(kMeasured)->Unit(benchmark::kMillisecond);

}  // namespace
