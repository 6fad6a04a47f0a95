// A HUD-like screen overlay of 200 widgets over a level of actors, a few widgets changing each
// frame: the canvas step with nothing to draw into (a headless run) and drawn off screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/UiDrawing.h"

namespace {

using namespace bw;

constexpr int kPanels = 20;
constexpr int kPerPanel = 9;  // with its panel, 10 widgets a panel: 200 in all

SceneObject& widget(Engine& engine, SceneObject& parent, Vector2 pos, Vector2 size) {
  SceneObject& o = engine.createObject("w", &parent);
  UiRect& r = o.makeRect();
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return o;
}

struct HudFrame {
  // Declared before the engine so that it is destroyed after it: members go in reverse order, and
  // the Drawing system in the engine holds a raw pointer to this renderer.
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  // Raw pointers into objects the engine owns, one meter and one mover per panel, so 20 of each.
  std::vector<Image*> meters;
  std::vector<SceneObject*> movers;
  int frames = 0;

  // Returns false, with the engine only partly set up, when the off-screen renderer can't be made;
  // a headless set-up doesn't take that path.
  bool setUp(bool draws, int actors, std::string& error) {
    engine = std::make_unique<Engine>();
    engine->screen().setSize(540, 960);
    if (draws) {
      renderer = Renderer::offscreen(540, 960, error);
      if (!renderer) return false;
    }
    // The pointer is null in a headless run, so the system is still added and stepped.
    engine->addSystem(std::make_unique<Drawing>(renderer.get()));
    SceneObject& camObj = engine->createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 0, -10});
    camObj.addComponent<Camera>().orthographicSize = 9.6f;
    for (int i = 0; i < actors; ++i) engine->createObject("Actor").transform().setPosition({0, float(i % 19) - 9, 0});

    SceneObject& canvasObj = engine->createObject("HUD");
    canvasObj.addComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
      // Four columns and five rows centred on the origin: panel 0 sits at (-390, -760) and panel
      // 19 at (390, 760), with gaps of 20 between neighbours.
      SceneObject& panel = widget(*engine, canvasObj, {float(p % 4) * 260 - 390, float(p / 4) * 380 - 760}, {240, 360});
      panel.addComponent<Image>().color = {0.1f, 0.1f, 0.2f, 0.8f};
      // Panels 0, 5, 10 and 15 get a group and 0, 7 and 14 a mask, so panel 0 has both.
      if (p % 5 == 0) panel.addComponent<CanvasGroup>().alpha = 0.9f;
      if (p % 7 == 0) panel.addComponent<Mask>();
      for (int k = 0; k < kPerPanel; ++k) {
        SceneObject& w = widget(*engine, panel, {0, float(k) * 36 - 144}, {200, 30});
        Image& img = w.addComponent<Image>();
        img.color = {0.2f + 0.08f * float(k), 0.6f, 0.3f, 1};
        if (k == 0) {
          img.type = ImageType::Filled;
          img.fillMethod = FillMethod::Horizontal;
          meters.push_back(&img);
        }
        if (k == 1) movers.push_back(&w);
      }
    }
    // Runs the first frame here, outside the timed loop.
    frame();
    return true;
  }

  // A health meter and a sliding label in a few panels change each frame, like a HUD's do.
  [[gnu::noinline]] void frame() {
    ++frames;
    for (std::size_t i = 0; i < 3; ++i) {
      // With 20 meters, frame 1 changes numbers 1, 8 and 15, frame 2 changes 2, 9 and 16; the fill
      // climbs from 0 to 0.99 and starts over every 100 frames.
      meters[(std::size_t(frames) + i * 7) % meters.size()]->fillAmount = float(frames % 100) / 100.f;
      SceneObject& m = *movers[(std::size_t(frames) + i * 5) % movers.size()];
      const Vector3 at = m.transform().localPosition();
      // x runs from -20 to 19 and jumps back; y keeps the row.
      m.transform().setLocalPosition({float(frames % 40) - 20, at.y, at.z});
    }
    engine->step(1.f / 60);
  }
};

void run(benchmark::State& state, bool draws) {
  HudFrame f;
  std::string error;
  if (!f.setUp(draws, int(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) f.frame();
  const UiDrawing* ui = f.engine->system<UiDrawing>();
  state.counters["graphics"] = ui ? ui->lastFrame().graphics : 0;
}

void BM_HudHeadless(benchmark::State& state) { run(state, false); }
void BM_HudDrawn(benchmark::State& state) { run(state, true); }

}  // namespace

// The argument is the number of actors in the level.
BENCHMARK(BM_HudHeadless)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudDrawn)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
