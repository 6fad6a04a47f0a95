// Each level at its busiest, played by the bot on seed 1 as `--bot --seed 1` plays it: the
// stretch of frames around the one with the most live actors and bubbles, found by playing the
// level through once first. The levels are those of content/scenes/index.json whose names start
// with "Level". Each frame is timed in its parts (the bot choosing its touch, the silent mixer,
// drawing, and the rest: the game's logic and physics), reported as mean, 99th percentile and
// worst frame. Measured without drawing, and drawn at the window sizes the game ships at, with
// the scaling they cause.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "gameplay/ArchetypeProjectile.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/EngineSystem.h"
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

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Moving actors (the level root, villagers, enemies, obstacles, the wizard and its shots) and bubbles.
std::size_t liveActors(const Engine& engine) {
  return engine.findComponents<ArchetypeMove>().size() + engine.findComponents<ArchetypeProjectile>().size();
}

// Marks the moment each frame step reaches it. Placed between the systems measured, the marks of
// two neighbours bracket the system between them.
struct Marks {
  static constexpr int kPlaces = 4;  // before the bot, before the mixer, before drawing, after every system
  static constexpr int kSteps = 4;   // input, physics, drawing, end of frame
  double at[kPlaces][kSteps] = {};
  // Seconds the system after `place` took in this frame, over every step.
  double between(int place) const {
    double s = 0;
    for (int step = 0; step < kSteps; ++step) s += at[place + 1][step] - at[place][step];
    return s;
  }
  // Seconds of drawing from `place` to the last mark: the drawing step of the Drawing system and
  // of what the content adds to it (the canvases), and the end of the frame, where what was drawn
  // is put into pixels and shown.
  double drawingFrom(int place) const { return at[kPlaces - 1][2] - at[place][2] + at[kPlaces - 1][3] - at[place][3]; }
};

class Mark : public EngineSystem {
 public:
  Mark(Marks& marks, int place) : marks_(marks), place_(place) {}
  void sampleInput(Engine&) override { marks_.at[place_][0] = now(); }
  void physicsStep(Engine&, float) override { marks_.at[place_][1] = now(); }
  void draw(Engine&) override { marks_.at[place_][2] = now(); }
  void frameEnded(Engine&) override { marks_.at[place_][3] = now(); }

 private:
  Marks& marks_;
  int place_;
};

struct RunningLevel {
  Prefs prefs{std::filesystem::path{}};
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  Marks marks;
  int frame = 0;

  bool setUp(const std::string& level, int width, int height, std::string& error) {
    Prefs::setActive(&prefs);
    GameConfig::RestoreStartValuesForTesting();
    Input::reset();
    engine = std::make_unique<Engine>();
    engine->addSystem(std::make_unique<Mark>(marks, 0));
    auto input = std::make_unique<InputSystem>();
    input->setSource(std::make_unique<Bot>(kSeed));
    engine->addSystem(std::move(input));
    engine->addSystem(std::make_unique<Mark>(marks, 1));
    engine->addSystem(std::make_unique<AudioSystem>(AudioDevice::Mode::Loopback));
    engine->addSystem(std::make_unique<Mark>(marks, 2));
    if (width > 0) {
      renderer = Renderer::offscreen(width, height, error);
      if (!renderer) return false;
      engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    }
    Content::install(*engine, {BW_CONTENT_DIR});
    // After the systems the content brings: the canvases draw in the drawing step too.
    engine->addSystem(std::make_unique<Mark>(marks, 3));
    Random::seed(kSeed);
    if (!engine->scenes().load(level)) {
      error = "no scene " + level;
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
const Busiest& busiest(const std::string& level, std::string& error) {
  static std::map<std::string, Busiest> found;
  if (auto it = found.find(level); it != found.end()) return it->second;
  RunningLevel run;
  Busiest best{0, 0};
  if (!run.setUp(level, 0, 0, error)) {
    best.frame = -1;
    return found[level] = best;
  }
  for (int f = 0; f < kWholeLevel && !GameConfig::GameOver; ++f) {
    run.step();
    if (const std::size_t n = liveActors(*run.engine); n > best.actors) best = {run.frame, n};
  }
  return found[level] = best;
}

// Mean, 99th percentile and worst of one part's frame times, in milliseconds, as counters.
void report(benchmark::State& state, const std::string& part, std::vector<double> seconds) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  double sum = 0;
  for (double s : seconds) sum += s;
  const std::size_t p99 = std::min(seconds.size() - 1, std::size_t(double(seconds.size()) * 0.99));
  state.counters[part + "_ms"] = sum / double(seconds.size()) * 1e3;
  state.counters[part + "_p99"] = seconds[p99] * 1e3;
  state.counters[part + "_max"] = seconds.back() * 1e3;
}

// One measured frame, out of line so that valgrind can count its instructions alone
// (--toggle-collect=*measuredStep*).
[[gnu::noinline]] void measuredStep(RunningLevel& run) { run.step(); }

void runLevel(benchmark::State& state, const std::string& level, int width, int height) {
  std::string error;
  // BW_BENCH_FROM=N measures from frame N instead of around the busiest frame, which saves
  // playing the level through first (under valgrind).
  Busiest from;
  if (const char* n = std::getenv("BW_BENCH_FROM")) from = {std::atoi(n) + kMeasured / 2, 0};
  const Busiest& peak = from.frame >= 0 ? from : busiest(level, error);
  RunningLevel run;
  if (peak.frame < 0 || !run.setUp(level, width, height, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  while (run.frame < peak.frame - kMeasured / 2) run.step();
  // Systems made as the scene needed them (physics, the canvases) came after the last mark: one
  // more at the end, which the earlier one's marks give way to.
  run.engine->addSystem(std::make_unique<Mark>(run.marks, 3));
  std::vector<double> logic, bot, mixer, drawing, whole;
  for (auto _ : state) {
    const double began = now();
    measuredStep(run);
    const double took = now() - began;
    const double b = run.marks.between(0), m = run.marks.between(1), d = run.marks.drawingFrom(2);
    whole.push_back(took);
    bot.push_back(b);
    mixer.push_back(m);
    drawing.push_back(d);
    logic.push_back(took - b - m - d);
  }
  report(state, "frame", whole);
  report(state, "logic", logic);
  report(state, "bot", bot);
  report(state, "mixer", mixer);
  if (width > 0) report(state, "drawing", drawing);
  state.counters["busiestFrame"] = double(peak.frame);
  state.counters["actorsThen"] = double(peak.actors);
}

// The levels the game lists, in its order.
std::vector<std::string> levels() {
  std::ifstream in(std::filesystem::path(BW_CONTENT_DIR) / "scenes" / "index.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> out;
  static const std::regex name("\"(Level[^\"]*)\"");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), name); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  if (out.empty()) out.push_back("Level1.1");
  return out;
}

struct Size {
  const char* name;
  int width, height;
};
// No drawing, then the window sizes: the desktop's window, the canvas's reference size (and a
// common phone), and a tall phone.
constexpr Size kSizes[] = {
    {"Logic", 0, 0}, {"Drawn540x960", 540, 960}, {"Drawn1080x1920", 1080, 1920}, {"Drawn1080x2400", 1080, 2400}};

// Loading the level into a fresh game, nothing kept from an earlier load: reading its scene and
// templates, its pictures and its clips, and placing its objects, up to its first frame.
void loadLevel(benchmark::State& state, const std::string& level) {
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    Engine::current().resources().clearCache();
    Engine::current().resources().clearCache();
    {
      RunningLevel run;
      state.ResumeTiming();
      if (!run.setUp(level, 0, 0, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      run.step();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

const bool registered = [] {
  for (const std::string& level : levels()) {
    benchmark::RegisterBenchmark(("BM_" + level + "/Load").c_str(), [level](benchmark::State& state) {
      loadLevel(state, level);
    })->Unit(benchmark::kMillisecond);
  }
  for (const std::string& level : levels())
    for (const Size& size : kSizes)
      benchmark::RegisterBenchmark(
          ("BM_" + level + "/" + size.name).c_str(),
          [level, size](benchmark::State& state) { runLevel(state, level, size.width, size.height); })
          ->Iterations(kMeasured)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
