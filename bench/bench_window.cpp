// Frame pacing in a real window: frames per second and the spread of the time between frames,
// with the renderer the game would choose on this machine. Needs a display (Xvfb will do); without
// one the benchmark says so and measures nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedLoop.h"

namespace {

using namespace bw;

void BM_WindowFramePacing(benchmark::State& state) {
  Log::Capture quiet;
  std::string error;
  WindowOptions options;
  options.renderer = RendererChoice(state.range(1));
  auto window = Window::open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine engine;
  engine.addSystem(std::make_unique<Drawing>(&window->renderer()));
  SceneObject& camObj = engine.createObject("Main Camera");
  camObj.setTag("MainCamera");
  camObj.transform().setPosition({0, 0, -10});
  camObj.addComponent<Camera>().orthographicSize = 8;
  auto disc = Sprite::solid(32, 32, {0.4f, 0.7f, 1, 1});
  for (int i = 0; i < int(state.range(0)); ++i) {
    SceneObject& o = engine.createObject("s");
    o.transform().setPosition({float(i % 9) - 4.f, float(i / 9 % 16) - 8.f, 0});
    o.addComponent<SpriteRenderer>().sprite = disc;
  }
  constexpr int kFrames = 600;
  std::vector<double> intervals;
  double fps = 0, p50 = 0, p99 = 0, worst = 0;
  for (auto _ : state) {
    intervals.clear();
    std::uint64_t last = 0;
    const double freq = double(SDL_GetPerformanceFrequency());
    WindowedLoop loop(engine, *window);
    loop.afterStep = [&](std::int64_t) {
      const std::uint64_t now = SDL_GetPerformanceCounter();
      if (last != 0) intervals.push_back(double(now - last) / freq);
      last = now;
    };
    LoopOptions loopOptions;
    loopOptions.maxFrames = kFrames;
    loop.run(loopOptions);
    double sum = 0;
    for (double i : intervals) sum += i;
    fps = intervals.empty() ? 0 : double(intervals.size()) / sum;
    std::sort(intervals.begin(), intervals.end());
    if (!intervals.empty()) {
      p50 = intervals[intervals.size() / 2];
      p99 = intervals[intervals.size() * 99 / 100];
      worst = intervals.back();
    }
  }
  state.counters["fps"] = fps;
  state.counters["p50_ms"] = p50 * 1e3;
  state.counters["p99_ms"] = p99 * 1e3;
  state.counters["max_ms"] = worst * 1e3;
  state.counters["software"] = window->renderer().isSoftware() ? 1 : 0;
}

}  // namespace

// Arguments: sprites on the screen; the renderer asked for (0 auto, 1 software, 2 graphics card).
BENCHMARK(BM_WindowFramePacing)->Args({100, 0})->Args({100, 2})->Iterations(1)->Unit(benchmark::kSecond);
