#include "core/LevelLoader.h"

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"

namespace bw {

namespace {

// With activation held the engine reports this much once the scene is ready to switch.
constexpr float kReadyProgress = 0.9f;
// Seconds the logo takes to pop in, before the load starts.
constexpr float kLogoSeconds = 1.f;

}  // namespace

std::string LevelLoader::LevelSceneName(int chapter, int level) {
  std::string name = "Level";
  switch (chapter) {
    case 0:
      name += "1.";
      break;
    case 1:
      name += "2.";
      break;
    case 2:
      name += "3.";
      break;
    default:
      break;
  }
  name += level == 1 ? "2" : "1";
  return name;
}

void LevelLoader::onFirstFrame() { Events::instance().AddListener<&LevelLoader::LoadLevel>(this); }

void LevelLoader::onDestroy() { Events::instance().RemoveListener<&LevelLoader::LoadLevel>(this); }

void LevelLoader::LoadLevel(const LoadLevelEvent& /*e*/) {
  const std::string sceneName = LevelSceneName(GameConfig::CurrentChapter, GameConfig::CurrentLevel);
  // A level that is not part of the game yet: the player stays where they are, and the game state
  // keeps describing the level that was really played.
  if (!engine().scenes().exists(sceneName)) {
    Log::warning("Scene \"" + sceneName + "\" not found");
    return;
  }

  // A newer request (a second tap, a second sender) takes over from a load still under way: the
  // older one may no longer switch, and the newer load replaces it once it starts.
  if (_routine) {
    stopRoutine(_routine);
    _routine = {};
  }
  if (_sceneAo && !_sceneAo->done) _sceneAo->allowActivation = false;

  GameConfig::CurrentScene = sceneName;
  GameConfig::LevelPlayCount = 1;
  // A level seen for the first time starts at no wins and no losses; the counts of the other
  // levels stay.
  GameConfig::DictWonCount.try_emplace(sceneName, 0);
  GameConfig::DictLostCount.try_emplace(sceneName, 0);

  _loading = true;
  _routine = startRoutine(LoadingSceneRealProgress(sceneName));
}

void LevelLoader::showLoadingScreen() {
  if (Image* backdrop = object().component<Image>()) {
    backdrop->enabled = true;
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no backdrop image");
  }
  if (bw::Slider* slider = Slider.get()) {
    slider->object().setActive(true);
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Slider");
  }
  if (SceneObject* logo = Logo.get()) {
    // The scale it was set to, also when a newer request restarts the pop-in halfway.
    if (!_logoScale) _logoScale = logo->transform().localScale();
    logo->transform().setLocalScale(*_logoScale);
    logo->setActive(true);
    Tween::scaleFrom(*logo, {.from = Vector3::zero(), .time = kLogoSeconds, .ease = Ease::EaseOutBack});
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Logo");
  }
  if (Image* caption = Text.get()) {
    caption->object().setActive(true);
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Text");
  }
}

void LevelLoader::hideLoadingScreen() {
  if (Image* backdrop = object().component<Image>()) backdrop->enabled = false;
  if (bw::Slider* slider = Slider.get()) {
    slider->setValue(0);
    slider->object().setActive(false);
  }
  if (SceneObject* logo = Logo.get()) logo->setActive(false);
  if (Image* caption = Text.get()) caption->object().setActive(false);
}

void LevelLoader::setProgress(float value) {
  if (bw::Slider* slider = Slider.get()) slider->setValue(value);
}

Routine LevelLoader::LoadingSceneRealProgress(std::string sceneName) {
  showLoadingScreen();
  co_await wait(kLogoSeconds);

  _sceneAo = engine().scenes().loadAsync(sceneName);
  _sceneAo->allowActivation = false;
  while (true) {
    if (_sceneAo->done) break;
    if (!_sceneAo->failed.empty()) {
      // The level cannot be played: the player stays in the menu, which works as before.
      Log::warning("The level \"" + sceneName + "\" cannot be played (" + _sceneAo->failed + "); back to the menu");
      hideLoadingScreen();
      _loading = false;
      break;
    }
    if (_sceneAo->superseded) {
      // Another switch took over (a scene opened from elsewhere); nothing is coming for this
      // request.
      _loading = false;
      break;
    }
    const float progress = _sceneAo->progress;
    setProgress(progress);
    if (progress >= kReadyProgress) {
      // Ready and waiting: the bar shows full rather than stopping short of it.
      setProgress(1.f);
      _sceneAo->allowActivation = true;
    }
    co_await nextFrame();
  }
  _routine = {};
}

BW_COMPONENT(LevelLoader) {
  d.base<Behaviour>();
  d.field("Slider", &LevelLoader::Slider);
  d.field("Logo", &LevelLoader::Logo);
  d.field("Text", &LevelLoader::Text);
}

}  // namespace bw
