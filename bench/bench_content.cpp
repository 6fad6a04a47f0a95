// Loading a scene of 2,000 objects with 6,000 components from its file: reading and parsing the
// file and building the objects with every field set, references included; and the same load
// spread over frames, as an asynchronous load does it. The file is made in a temporary folder at
// start-up, with component types of several fields each. Then the whole life of such a scene in a
// running engine: building it, placing it (creation and enable steps, colliders entering physics)
// and destroying it again, with the share of each. Last, the game's own main menu from its baked
// files to its first drawn frame, as a player waits for it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scenes.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class BenchMover : public Behaviour {
 public:
  enum class Dirs { Up, Down, Left, Right };
  float MoveSpeed = 1;
  int HitPoints = 1;
  bool KillsPlayer = false;
  Dirs Dir = Dirs::Up;
  Vector3 Offset;
  std::string Label;
  Ref<SceneObject> Target;
};

class BenchLook : public Component {
 public:
  Color color;
  Vector2 size;
  int order = 0;
  bool flipX = false;
  Quaternion turn;
};

class BenchSpawner : public Behaviour {
 public:
  std::vector<int> Counts;
  std::vector<float> Delays;
  float Delay = 0;
  bool Loop = false;
  Ref<BenchMover> Leader;
};

BW_COMPONENT(BenchMover) {
  d.base<Behaviour>();
  d.field("MoveSpeed", &BenchMover::MoveSpeed);
  d.field("HitPoints", &BenchMover::HitPoints);
  d.field("KillsPlayer", &BenchMover::KillsPlayer);
  d.field("Dir", &BenchMover::Dir);
  d.enumValues<BenchMover::Dirs>({{"Up", BenchMover::Dirs::Up},
                                  {"Down", BenchMover::Dirs::Down},
                                  {"Left", BenchMover::Dirs::Left},
                                  {"Right", BenchMover::Dirs::Right}});
  d.field("Offset", &BenchMover::Offset);
  d.field("Label", &BenchMover::Label);
  d.field("Target", &BenchMover::Target);
}

BW_COMPONENT(BenchLook) {
  d.field("color", &BenchLook::color);
  d.field("size", &BenchLook::size);
  d.field("order", &BenchLook::order);
  d.field("flipX", &BenchLook::flipX);
  d.field("turn", &BenchLook::turn);
}

BW_COMPONENT(BenchSpawner) {
  d.base<Behaviour>();
  d.field("Counts", &BenchSpawner::Counts);
  d.field("Delays", &BenchSpawner::Delays);
  d.field("Delay", &BenchSpawner::Delay);
  d.field("Loop", &BenchSpawner::Loop);
  d.field("Leader", &BenchSpawner::Leader);
}

constexpr int kRoots = 200;
constexpr int kChildrenPerRoot = 9;  // 200 roots of 10 objects: 2,000 objects, 3 components each

nlohmann::ordered_json object(const std::string& name, const std::string& rootName, int i, bool collider) {
  nlohmann::ordered_json o;
  o["name"] = name;
  o["tag"] = i % 3 ? "Villager" : "";  // an object without a tag
  o["layer"] = i % 2 ? 8 : 0;
  o["transform"] = {{"position", {i * 0.5, i % 7, 0}}, {"rotation", {0, 0, i % 360}}, {"scale", {1, 1, 1}}};
  o["components"] = nlohmann::ordered_json::array({{{"type", "BenchMover"},
                                                    {"MoveSpeed", 1.5 + i % 5},
                                                    {"HitPoints", i % 4 + 1},
                                                    {"KillsPlayer", i % 2 == 0},
                                                    {"Dir", i % 2 ? "Left" : "Down"},
                                                    {"Offset", {0.25, -1, 0}},
                                                    {"Label", "actor " + std::to_string(i)},
                                                    {"Target", {{"ref", rootName}}}},
                                                   {{"type", "BenchLook"},
                                                    {"color", {1, 0.5, 0.25, 1}},
                                                    {"size", {2, 3}},
                                                    {"order", i % 10},
                                                    {"flipX", i % 3 == 0},
                                                    {"turn", {0, 0, 90}}},
                                                   {{"type", "BenchSpawner"},
                                                    {"Counts", {1, 2, 3, 4}},
                                                    {"Delays", {0.5, 1.0, 1.5}},
                                                    {"Delay", 2},
                                                    {"Loop", true},
                                                    {"Leader", {{"ref", rootName}}}}});
  if (collider) o["components"].push_back({{"type", "SphereCollider"}, {"radius", 0.4}, {"isTrigger", true}});
  return o;
}

struct SceneFile {
  fs::path dir;
  fs::path file;
  std::size_t bytes = 0;

  // The scene "Big", or with a trigger on every object, "Placed".
  explicit SceneFile(bool colliders) {
    dir =
        fs::temp_directory_path() / ((colliders ? "bw-bench-placed-" : "bw-bench-content-") + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    file = dir / (colliders ? "scenes/Placed.json" : "scenes/Big.json");
    nlohmann::ordered_json roots = nlohmann::ordered_json::array();
    int n = 0;
    for (int r = 0; r < kRoots; ++r) {
      std::string rootName = "Group " + std::to_string(r);
      auto root = object(rootName, rootName, n++, colliders);
      for (int c = 0; c < kChildrenPerRoot; ++c)
        root["children"].push_back(object("Actor " + std::to_string(c), rootName, n++, colliders));
      roots.push_back(std::move(root));
    }
    std::string text = nlohmann::ordered_json{{"objects", roots}}.dump(1);
    bytes = text.size();
    std::ofstream(file, std::ios::binary) << text;
    Engine::current().resources().setRoots({dir});
  }
  ~SceneFile() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const SceneFile& sceneFile() {
  static SceneFile f(false);
  return f;
}

std::size_t countObjects(const SceneObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += countObjects(*c);
  return n;
}

void mustBeClean(const Log::Capture& cap, const std::vector<std::unique_ptr<SceneObject>>& roots,
                 std::size_t expectComponents = 6000) {
  std::size_t objects = 0, components = 0;
  for (const auto& r : roots) {
    objects += countObjects(*r);
    components += r->findAllInSubtree<Component>(true).size();
  }
  if (cap.count(LogLevel::Warning) != 0 || objects != 2000 || components != expectComponents) {
    std::fprintf(stderr, "bench_content: the scene did not load cleanly (%zu objects, %zu components, %d warnings)\n",
                 objects, components, cap.count(LogLevel::Warning));
    std::abort();
  }
}

// Reading the file from disk, parsing it and building its objects: a scene's first load.
void BM_LoadSceneFromFile(benchmark::State& state) {
  const SceneFile& f = sceneFile();
  Log::Capture cap;
  for (auto _ : state) {
    Engine::current().resources().clearCache();
    auto file = Content::read(Engine::current().resources(), f.file, "scenes/Big.json");
    auto roots = file->buildScene();
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();
    mustBeClean(cap, roots);
    roots.clear();
    state.ResumeTiming();
  }
  state.counters["file_kB"] = double(f.bytes) / 1024.0;
}
BENCHMARK(BM_LoadSceneFromFile)->Unit(benchmark::kMillisecond);

// Building from the parsed file alone: a reload, or a template copied.
void BM_BuildParsedScene(benchmark::State& state) {
  const SceneFile& f = sceneFile();
  Log::Capture cap;
  Engine::current().resources().clearCache();
  auto file = Content::read(Engine::current().resources(), f.file, "scenes/Big.json");
  for (auto _ : state) {
    auto roots = file->buildScene();
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();
    mustBeClean(cap, roots);
    roots.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildParsedScene)->Unit(benchmark::kMillisecond);

// Parsing alone, for comparison with the whole load.
void BM_ParseSceneFile(benchmark::State& state) {
  const SceneFile& f = sceneFile();
  std::ifstream in(f.file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (auto _ : state) {
    auto file = Content::parse("scenes/Big.json", text);
    benchmark::DoNotOptimize(file.get());
  }
}
BENCHMARK(BM_ParseSceneFile)->Unit(benchmark::kMillisecond);

// Parsing in slices of 256 KB, as an asynchronous load does, all at once: what slicing costs.
void BM_ParseSceneFileInSlices(benchmark::State& state) {
  const SceneFile& f = sceneFile();
  std::ifstream in(f.file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  double steps = 0;
  for (auto _ : state) {
    ContentParse parse("scenes/Big.json", text);
    for (steps = 1; !parse.step(256 * 1024); ++steps) {
    }
    benchmark::DoNotOptimize(parse.file().get());
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_ParseSceneFileInSlices)->Unit(benchmark::kMillisecond);

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// An asynchronous load from a file not read before: one prepare step a frame (reading, parsing a
// slice, loading what it names), then building the objects in the frame the scene is let in. The
// counters are per load: the longest prepare frame, the build's frame and the number of frames;
// the time is the whole load.
void BM_AsyncLoadFrames(benchmark::State& state) {
  sceneFile();
  Log::Capture cap;
  double longest = 0, longestEver = 0, build = 0, frames = 0;
  for (auto _ : state) {
    Engine::current().resources().clearCache();
    auto source = Content::sceneSource(Engine::current().resources(), "Big");
    if (!source) {
      std::fprintf(stderr, "bench_content: no scene Big\n");
      std::abort();
    }
    double slowest = 0;
    float progress = 0;
    while (progress < 1.f) {
      auto t0 = std::chrono::steady_clock::now();
      progress = source->prepare();
      slowest = std::max(slowest, msSince(t0));
      ++frames;
    }
    auto t0 = std::chrono::steady_clock::now();
    auto roots = source->build();
    build += msSince(t0);
    longest += slowest;
    longestEver = std::max(longestEver, slowest);
    state.PauseTiming();
    mustBeClean(cap, roots);
    roots.clear();
    state.ResumeTiming();
  }
  double n = double(state.iterations());
  state.counters["longest_prepare_ms"] = longest / n;
  state.counters["longest_prepare_max_ms"] = longestEver;
  state.counters["build_ms"] = build / n;
  state.counters["frames"] = frames / n;
}
BENCHMARK(BM_AsyncLoadFrames)->Unit(benchmark::kMillisecond);

// Building the scene with a trigger on every object, placing it in a running engine, its first
// frame (first-frame steps; physics finds the triggers' first contacts) and the frame at whose end
// it is destroyed. The time is the whole life; the counters give each part's time and share.
void BM_PlaceAndDestroyScene(benchmark::State& state) {
  static const SceneFile placed(true);
  Log::Capture cap;
  Engine::current().resources().clearCache();
  auto file = Content::read(Engine::current().resources(), placed.file, "scenes/Placed.json");
  Engine engine;
  enum Part { Build, Place, FirstFrame, Destroy, kParts };
  const char* names[kParts] = {"build", "place", "first_frame", "destroy"};
  double ms[kParts] = {};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto roots = file->buildScene();
    ms[Build] += msSince(t0);
    state.PauseTiming();
    mustBeClean(cap, roots, 8000);
    std::vector<SceneObject*> placedRoots;
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    for (auto& r : roots) placedRoots.push_back(&engine.adopt(std::move(r)));
    ms[Place] += msSince(t0);
    t0 = std::chrono::steady_clock::now();
    engine.step(1.f / 60);
    ms[FirstFrame] += msSince(t0);
    state.PauseTiming();
    if (Physics::of(engine).colliderCount() != 2000) state.SkipWithError("colliders missing from physics");
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    for (SceneObject* r : placedRoots) engine.destroy(r);
    engine.step(1.f / 60);
    ms[Destroy] += msSince(t0);
  }
  const double n = double(state.iterations());
  double all = 0;
  for (double m : ms) all += m;
  for (int p = 0; p < kParts; ++p) {
    state.counters[std::string(names[p]) + "_ms"] = ms[p] / n;
    state.counters[std::string(names[p]) + "_share"] = ms[p] / all;
  }
}
BENCHMARK(BM_PlaceAndDestroyScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The main menu at the game's reference size, from nothing read to its first frame drawn: every
// picture, sound and template read from the baked files again each time. Counts the textures the
// first frame made, which are the pictures read in full; the rest were read for their size only.
void BM_MenuToItsFirstFrame(benchmark::State& state) {
  Prefs prefs{fs::path{}};
  Prefs::setActive(&prefs);
  // A language already chosen: the menu itself, not the first-launch chooser.
  prefs.setInt("language", 0);
  std::uint64_t textures = 0;
  for (auto _ : state) {
    GameConfig::RestoreStartValuesForTesting();
    std::string error;
    auto renderer = Renderer::offscreen(1080, 1920, error);
    if (!renderer) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto engine = std::make_unique<Engine>();
    engine->addSystem(std::make_unique<AudioSystem>(AudioDevice::Mode::Loopback));
    engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    Content::install(*engine, {BW_CONTENT_DIR});
    if (!engine->scenes().load("Menu")) {
      state.SkipWithError("no scene Menu");
      break;
    }
    // The scene takes over at the end of the first step and is drawn in the second.
    engine->step(1.f / 60);
    engine->step(1.f / 60);
    textures = renderer->texturesMade();
    state.PauseTiming();
    engine.reset();
    renderer.reset();
    state.ResumeTiming();
  }
  Prefs::setActive(nullptr);
  state.counters["textures"] = double(textures);
}
BENCHMARK(BM_MenuToItsFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
