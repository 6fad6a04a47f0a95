// Drawing a full frame of sprites in software at the game's reference size, next to a plain
// SDL_RenderCopy loop over the same pictures and positions.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Behaviour.h"

namespace {

using namespace bw;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 2000;
constexpr int kPictures = 8;

struct Placed {
  int picture;
  float x, y, z;
  int order;
};

// Soft-edged discs of different colours, like bubbles and pickups.
std::vector<std::shared_ptr<Sprite>> makePictures(int size) {
  std::vector<std::shared_ptr<Sprite>> out;
  for (int i = 0; i < kPictures; ++i) {
    std::vector<std::uint32_t> px(std::size_t(size) * size);
    const std::uint32_t rgb = 0x204080u * std::uint32_t(i + 1) & 0xFFFFFFu;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1,
                    dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
        const float a = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 4, 0.f, 1.f);
        px[y * size + x] = rgb << 8 | std::uint32_t(a * 255);
      }
    out.push_back(Sprite::fromPixels(size, size, px.data(), "disc" + std::to_string(i)));
  }
  return out;
}

std::vector<Placed> place() {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> ux(-5.4f, 5.4f), uy(-9.6f, 9.6f);
  std::uniform_int_distribution<int> pic(0, kPictures - 1), layer(0, 3), order(-2, 2);
  std::vector<Placed> out;
  for (int i = 0; i < kSprites; ++i) out.push_back({pic(rng), ux(rng), uy(rng), -0.1f * float(layer(rng)), order(rng)});
  return out;
}

// The game's drawing: sprite renderers on scene objects, drawn by the Drawing system in a frame.
struct SceneFrame {
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  std::vector<std::shared_ptr<Sprite>> pictures;

  bool setUp(int size, std::string& error) {
    renderer = Renderer::offscreen(kWidth, kHeight, error);
    if (!renderer) return false;
    // The scene stands still; a playing one moves, and is drawn every frame.
    renderer->keepStill(false);
    engine = std::make_unique<Engine>();
    engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    SceneObject& camObj = engine->createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 0, -10});
    Camera& cam = camObj.addComponent<Camera>();
    cam.orthographicSize = 9.6f;  // 100 pixels a world unit: pictures drawn at their own size
    cam.background = {0.1f, 0.1f, 0.15f, 1};
    pictures = makePictures(size);
    for (const Placed& p : place()) {
      SceneObject& o = engine->createObject("s");
      o.transform().setPosition({p.x, p.y, p.z});
      auto& r = o.addComponent<SpriteRenderer>();
      r.sprite = pictures[std::size_t(p.picture)];
      r.order = p.order;
    }
    frame();
    return true;
  }
  [[gnu::noinline]] void frame() { engine->step(1.f / 60); }
  int drawn() const { return engine->system<Drawing>()->lastFrame().sprites; }
};

// The same pictures at the same places, already sorted and in pixels, copied in a bare loop.
struct PlainFrame {
  std::unique_ptr<Renderer> renderer;
  std::vector<std::shared_ptr<Sprite>> pictures;
  struct Copy {
    SDL_Texture* texture;
    SDL_FRect dst;
  };
  std::vector<Copy> copies;

  bool setUp(int size, std::string& error) {
    renderer = Renderer::offscreen(kWidth, kHeight, error);
    if (!renderer) return false;
    pictures = makePictures(size);
    std::vector<SDL_Texture*> textures;
    for (auto& p : pictures) textures.push_back(renderer->textureOf(*p));
    auto placed = place();
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.z != b.z ? a.z > b.z : a.order < b.order; });
    for (const Placed& p : placed) {
      const float px = std::round(kWidth / 2.f + p.x * 100 - static_cast<float>(size) / 2.f);
      const float py = std::round(kHeight / 2.f - p.y * 100 - static_cast<float>(size) / 2.f);
      copies.push_back({textures[std::size_t(p.picture)], {px, py, float(size), float(size)}});
    }
    frame();
    return true;
  }
  [[gnu::noinline]] void frame() {
    SDL_Renderer* r = renderer->sdl();
    SDL_SetRenderDrawColor(r, 25, 25, 38, 255);
    SDL_RenderClear(r);
    for (const Copy& c : copies) SDL_RenderCopyF(r, c.texture, nullptr, &c.dst);
    SDL_RenderPresent(r);
  }
};

void BM_DrawingSystem(benchmark::State& state) {
  SceneFrame scene;
  std::string error;
  if (!scene.setUp(int(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) scene.frame();
  state.counters["sprites"] = scene.drawn();
}

void BM_PlainRenderCopy(benchmark::State& state) {
  PlainFrame plain;
  std::string error;
  if (!plain.setUp(int(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) plain.frame();
  state.counters["sprites"] = double(plain.copies.size());
}

// Both in turn within each iteration, so a busy machine slows them alike; the counters give each
// one's milliseconds per frame and their ratio.
void BM_SideBySide(benchmark::State& state) {
  SceneFrame scene;
  PlainFrame plain;
  std::string error;
  if (!scene.setUp(int(state.range(0)), error) || !plain.setUp(int(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double sceneSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    scene.frame();
    auto t1 = Clock::now();
    plain.frame();
    auto t2 = Clock::now();
    sceneSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["drawing_ms"] = sceneSeconds / n * 1e3;
  state.counters["plain_ms"] = plainSeconds / n * 1e3;
  state.counters["ratio"] = plainSeconds > 0 ? sceneSeconds / plainSeconds : 0;
  char line[160];
  std::snprintf(line, sizeof line, "drawing system/plain SDL_RenderCopy loop %.2fx, time of %lld frames taken in turn",
                plainSeconds > 0 ? sceneSeconds / plainSeconds : 0.0, static_cast<long long>(state.iterations()));
  state.SetLabel(line);
}

// An actor that drifts across the level each frame, as enemies and pickups do.
class Drifter : public Behaviour {
 public:
  Vector3 velocity{0.5f, -1.f, 0};

 protected:
  void onFrame() override { transform().setPosition(transform().position() + velocity * engine().time().frameTime()); }
};

// A headless frame of moving sprite actors: with no renderer nothing is drawn, so the Drawing
// system should cost next to nothing. The peer is the same scene without a Drawing system at all;
// the difference is what drawing costs a frame that draws nothing.
struct ActorFrame {
  std::unique_ptr<Engine> engine;
  std::shared_ptr<Sprite> picture = makePictures(16).front();

  ActorFrame(int actors, bool withDrawing) {
    engine = std::make_unique<Engine>();
    if (withDrawing) engine->addSystem(std::make_unique<Drawing>());
    SceneObject& camObj = engine->createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.addComponent<Camera>();
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> ux(-5.4f, 5.4f), uy(-9.6f, 9.6f);
    for (int i = 0; i < actors; ++i) {
      SceneObject& o = engine->createObject("actor");
      o.transform().setPosition({ux(rng), uy(rng), 0});
      o.addComponent<SpriteRenderer>().sprite = picture;
      o.addComponent<Drifter>();
    }
    engine->step(1.f / 60);
  }
  [[gnu::noinline]] void frame() { engine->step(1.f / 60); }
};

void headlessActors(benchmark::State& state, bool withDrawing) {
  Log::Capture quiet;
  const int n = int(state.range(0));
  ActorFrame scene(n, withDrawing);
  for (auto _ : state) scene.frame();
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_HeadlessActors(benchmark::State& state) { headlessActors(state, true); }
void BM_HeadlessActorsWithoutDrawing(benchmark::State& state) { headlessActors(state, false); }

}  // namespace

// Argument: the number of actors.
BENCHMARK(BM_HeadlessActors)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessActorsWithoutDrawing)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Argument: the pictures' size in pixels.
BENCHMARK(BM_DrawingSystem)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRenderCopy)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySide)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
