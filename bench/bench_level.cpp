// The first level at its busiest, played by the bot on seed 1 as `--bot --seed 1` plays it: the
// stretch of frames around the one with the most live actors and bubbles, found by playing the
// level through once first. Measured twice: the game's logic and physics alone, and the whole
// frame drawn at the game's reference size.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "actors/ArchetypeMove.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "gameplay/ArchetypeProjectile.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scenes.h"

namespace {

using namespace bw;

constexpr float kDt = 1.f / 60;
constexpr std::uint32_t kSeed = 1;
// Long enough for the bot to beat the wizard and the end screen to come up.
constexpr int kWholeLevel = 9600;
// Frames measured: a second on either side of the busiest one.
constexpr int kMeasured = 120;

// Moving actors (the level root, villagers, enemies, obstacles, the wizard and its shots) and bubbles.
std::size_t liveActors(const Engine& engine) {
  return engine.findComponents<ArchetypeMove>().size() + engine.findComponents<ArchetypeProjectile>().size();
}

struct RunningLevel {
  Prefs prefs{std::filesystem::path{}};
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  int frame = 0;

  bool setUp(bool draw, std::string& error) {
    Prefs::setActive(&prefs);
    GameConfig::RestoreStartValuesForTesting();
    Input::reset();
    engine = std::make_unique<Engine>();
    auto input = std::make_unique<InputSystem>();
    input->setSource(std::make_unique<Bot>(kSeed));
    engine->addSystem(std::move(input));
    engine->addSystem(std::make_unique<AudioSystem>(AudioDevice::Mode::Loopback));
    if (draw) {
      renderer = Renderer::offscreen(1080, 1920, error);
      if (!renderer) return false;
      engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    }
    Content::install(*engine, {BW_CONTENT_DIR});
    Random::seed(kSeed);
    if (!engine->scenes().load("Level1.1")) {
      error = "no scene Level1.1";
      return false;
    }
    return true;
  }
  void step() {
    engine->step(kDt);
    ++frame;
  }
  ~RunningLevel() {
    engine.reset();
    Prefs::setActive(nullptr);
    Input::reset();
  }
};

struct Busiest {
  int frame = -1;
  std::size_t actors = 0;
};

// The bot's game is the same on every run of the same seed, so one run through finds the frame.
const Busiest& busiest(std::string& error) {
  static Busiest found;
  if (found.frame >= 0) return found;
  RunningLevel level;
  if (!level.setUp(false, error)) return found;
  Busiest best{0, 0};
  for (int f = 0; f < kWholeLevel && !GameConfig::GameOver; ++f) {
    level.step();
    if (const std::size_t n = liveActors(*level.engine); n > best.actors) best = {level.frame, n};
  }
  found = best;
  return found;
}

void runLevel(benchmark::State& state, bool draw) {
  std::string error;
  const Busiest& peak = busiest(error);
  RunningLevel level;
  if (peak.frame < 0 || !level.setUp(draw, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  while (level.frame < peak.frame - kMeasured / 2) level.step();
  for (auto _ : state) level.step();
  state.counters["busiestFrame"] = double(peak.frame);
  state.counters["actorsThen"] = double(peak.actors);
  state.counters["behaviours"] = double(level.engine->behaviourCount());
}

void BM_Level11Logic(benchmark::State& state) { runLevel(state, false); }
void BM_Level11DrawnFrame(benchmark::State& state) { runLevel(state, true); }

BENCHMARK(BM_Level11Logic)->Iterations(kMeasured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level11DrawnFrame)->Iterations(kMeasured)->Unit(benchmark::kMillisecond);

}  // namespace
